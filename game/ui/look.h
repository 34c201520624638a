// The game's look: depths, colour words, label text, and where each screen
// puts its boxes. The screens build from it and the art tools draw from it
// (the preview composes its screens with these places and looks, the art
// generator takes the frame's outline colour), so a picture cannot drift
// from the game. Plain data: the helpers that put it on boxes are in
// game/ui/look_box.h.
#pragma once
#include <array>
#include <cstdint>

#include "rules/board.h"

// Depths (a lower z lies in front), from the back.
constexpr uint8_t CoinZ = 128;       // coins, behind the frame: they show through its holes
constexpr uint8_t WinMarkZ = 112;    // the rings on a winning line's coins, in their holes like them
constexpr uint8_t ArrowZ = 96;       // the column arrows over the board
constexpr uint8_t FrameZ = 64;       // the board's frame
constexpr uint8_t PlayerListZ = 50;  // the lobby's list of players
constexpr uint8_t BannerZ = 48;      // the colours announced as an online match starts
constexpr uint8_t LabelZ = 40;       // the score line, the shown name, its line and the players' rows
constexpr uint8_t ScreenZ = 30;      // a screen's own buttons, pictures and status line
constexpr uint8_t CoverZ = 29;       // what covers a screen: a result, the failure cross, the name box
constexpr uint8_t OverCoverZ = 28;   // the local match's way out, still clickable over its result

// Colour words (0xAABBGGRR).
constexpr uint32_t LabelColour = 0xffffffffu;    // every label's text unless said otherwise
constexpr uint32_t FailureColour = 0xff0000ffu;  // "Unable to connect." and the cross over the spinner
// A text button: a label in a light grey outline that fills dark red,
// outlined white, under the pointer.
constexpr uint32_t ButtonOutline = 0xffbfbfbfu;
constexpr uint32_t ButtonHoverFill = 0xff00007fu;
constexpr uint32_t ButtonHoverOutline = 0xffffffffu;
constexpr uint32_t SquareOutline = 0xff59c8eeu;  // gold, around each square of the board's frame
constexpr uint32_t ResultFill = 0x5d5d5d5du;     // the online match's result over the board
constexpr uint32_t ResultOutline = 0x7f7f7f7fu;
constexpr uint32_t BlueBannerFill = 0xffff0000u;  // the banner of a match played as blue
constexpr uint32_t RedBannerFill = 0xff0000ffu;   // the banner of a match played as red
constexpr uint32_t NameBoxFill = 0xff000000u;     // where a new name is typed
constexpr uint32_t NameBoxOutline = 0xffffffffu;
constexpr uint32_t ListShade = 0x601f1f1fu;   // behind the players' rows and the shown name
constexpr uint32_t HeaderLine = 0xff2f2f2fu;  // under the shown name
// The pause menu: backdrop, panels, labels, and the hover fill of its buttons.
constexpr uint32_t PauseBackdrop = 0xff4f4f4fu;
constexpr uint32_t PausePanel = 0xff2f2f2fu;
constexpr uint32_t PauseLabel = 0xffffffffu;
constexpr uint32_t PauseHighlight = 0xbfff7f3fu;

// The colours of the invitation button in one of its states: its label's
// mask, and under the pointer the mask, fill and outline.
struct InviteLook {
    uint32_t text = 0;
    uint32_t hoverText = 0;
    uint32_t hoverFill = 0;
    uint32_t hoverOutline = 0;
};
constexpr InviteLook InviteOfferLook = {0xff007f7fu, 0xff00ffffu, 0xff003f3fu, 0xff00bfbfu};     // "Invite?"
constexpr InviteLook InviteReceivedLook = {0xff007f00u, 0xff00ff00u, 0xff003f00u, 0xff00bf00u};  // "Invite Received"
constexpr uint32_t InviteSentText = 0xff7f3f00u;                                                 // "Invite Sent"

// Where a box goes, as qnPlaceBox takes it: a window-relative rectangle
// (within a parent box where said) and a depth.
struct Placement {
    double x = 0, y = 0, w = 0, h = 0;
    uint8_t z = 0;
};
// A text button: its label and where it goes.
struct ButtonLayout {
    const char* label = nullptr;
    Placement place;
};

// The window's icon: the board with its coins.
constexpr const char* WindowIconImage = "rd/icon.png";

// The main menu.
constexpr const char* SplashImage = "rd/splash.png";
constexpr Placement SplashPlace = {0.3, 0.22, 0.4, 0.08, ScreenZ};
constexpr ButtonLayout OnlineButton = {"Connect to Public Lobby (Online)", {0.2, 0.34, 0.6, 0.08, ScreenZ}};
constexpr ButtonLayout LocalButton = {"Local 2-Player Game (Offline)", {0.2, 0.46, 0.6, 0.08, ScreenZ}};
constexpr ButtonLayout ExitButton = {"Exit", {0.375, 0.76, 0.25, 0.05, ScreenZ}};
constexpr ButtonLayout OptionsButton = {"Options", {0.375, 0.67, 0.25, 0.05, ScreenZ}};
constexpr ButtonLayout AboutButton = {"About", {0.375, 0.58, 0.25, 0.05, ScreenZ}};

// The about screen.
constexpr ButtonLayout LicenseButton = {"ENet License", {0.3, 0.475, 0.4, 0.05, ScreenZ}};
constexpr ButtonLayout AboutBackButton = {"Back", {0.4, 0.55, 0.2, 0.05, ScreenZ}};

// The board, shared by both matches. Every piece, arrow and coin is a
// square of PieceSize that keeps its aspect.
constexpr double PieceSize = 0.1;
constexpr double boardCellX(int column) { return 0.15 + 0.1 * column; }  // column 0 at the left
constexpr double boardCellY(int row) { return 0.7 - 0.1 * row; }         // row 0 at the bottom
constexpr double frameLineY(int line) { return 0.2 + 0.1 * line; }       // line 0 at the top
constexpr double ArrowY = 0.1;  // the arrows, and where a new coin starts its fall
constexpr const char* ArrowImage = "rd/arrow.png";
constexpr const char* RedCoinImage = "rd/coin_red.png";
constexpr const char* BlueCoinImage = "rd/coin_blue.png";
// A gold ring on each coin of a winning line, within the frame's hole.
constexpr const char* WinMarkImage = "rd/win_ring.png";

// One piece of the board's frame, at z FrameZ.
struct FramePiece {
    const char* image = nullptr;
    double x = 0, y = 0;
    bool outlined = false;  // a square: outlined in SquareOutline
};
constexpr int FramePieceCount = BoardCells + 2 * BoardRows + 4;
// The frame in the order the board makes it: a square per cell, column by
// column and each from the top; the left side pieces, the right ones; then
// the corners, which lie on the first and last side piece of each side.
constexpr std::array<FramePiece, FramePieceCount> BoardFrame = [] {
    std::array<FramePiece, FramePieceCount> pieces{};
    int n = 0;
    for (int i = 0; i < BoardColumns; i++)
        for (int j = 0; j < BoardRows; j++) pieces[n++] = {"rd/square.png", boardCellX(i), frameLineY(j), true};
    for (int j = 0; j < BoardRows; j++) pieces[n++] = {"rd/leftside.png", 0.05, frameLineY(j), false};
    for (int j = 0; j < BoardRows; j++) pieces[n++] = {"rd/rightside.png", 0.85, frameLineY(j), false};
    pieces[n++] = {"rd/topleft.png", 0.05, 0.2, false};
    pieces[n++] = {"rd/topright.png", 0.85, 0.2, false};
    pieces[n++] = {"rd/bottomleft.png", 0.05, 0.7, false};
    pieces[n++] = {"rd/bottomright.png", 0.85, 0.7, false};
    return pieces;
}();

// The band between the board's bottom edge and the score line, while the
// local match shows its analysis: a score under each column (in the column's
// own width, as the pieces keep their aspect), a line under the best ones,
// and under them a line of text (the review's move, a paste's complaint).
constexpr double AnalysisScoreY = 0.805;
constexpr double AnalysisScoreHeight = 0.04;
constexpr double AnalysisMarkY = 0.846;  // the line under a best column's score
constexpr double AnalysisMarkHeight = 0.004;
constexpr double AnalysisMarkInset = 0.025;  // from each side of the column
constexpr Placement AnalysisLinePlace = {0, 0.853, 1, 0.04, LabelZ};
constexpr uint32_t AnalysisMarkColour = LabelColour;
// A column whose score is still being worked out: three full stops, as the
// label font draws one character per byte (Latin-1, which has no ellipsis).
constexpr const char* PendingScoreText = "...";

// The local match.
constexpr Placement ScorePlace = {0, 0.9, 1, 0.05, LabelZ};
constexpr const char* ScoreFormat = "Blue: %u | Red: %u";  // blue's wins, then red's
constexpr Placement LocalResultPlace = {0, 0, 1, 1, CoverZ};
constexpr ButtonLayout LocalBackButton = {"Back to Main Menu", {0.01, 0.94, 0.23, 0.05, OverCoverZ}};
// Who the opponent is, mirroring the way out at the bottom right and, like
// it, clickable over the result. Its label names the opponent chosen, from
// OpponentLabels (its first, "Friend", is the layout's own).
constexpr ButtonLayout OpponentButton = {"Opponent: Friend", {0.76, 0.94, 0.23, 0.05, OverCoverZ}};
// In the order a click cycles through them: a friend at the same window,
// then the computer from its weakest level to its strongest.
constexpr std::array<const char*, 5> OpponentLabels = {"Opponent: Friend", "Opponent: Computer (Easy)",
                                                       "Opponent: Computer (Medium)", "Opponent: Computer (Hard)",
                                                       "Opponent: Computer (Perfect)"};
// The colour the person plays against the computer, just above the opponent
// button and like it; shown only while the opponent is the computer. Its
// label names the colour chosen, from ColourLabels (its first is the
// layout's own).
constexpr ButtonLayout ColourButton = {"You Play: Red (First)", {0.76, 0.88, 0.23, 0.05, OverCoverZ}};
// In the order a click cycles through them: red, which moves first, then blue.
constexpr std::array<const char*, 2> ColourLabels = {"You Play: Red (First)", "You Play: Blue (Second)"};

// The online screen while it connects, and when it could not.
constexpr const char* ConnectingText = "Connecting to lobby server...";
constexpr const char* FailureText = "Unable to connect.";
constexpr Placement StatusPlace = {0, 0.57, 1, 0.06, ScreenZ};
constexpr const char* SpinnerImage = "rd/spinner2.png";
constexpr Placement SpinnerPlace = {0.45, 0.45, 0.1, 0.1, ScreenZ};
constexpr ButtonLayout CancelButton = {"Cancel", {0.4, 0.65, 0.2, 0.05, ScreenZ}};
constexpr const char* CrossText = "X";
constexpr Placement CrossPlace = {0, 0, 1, 1, CoverZ};  // within the spinner

// The lobby.
constexpr Placement PlayerListPlace = {0.25, 0, 0.75, 1, PlayerListZ};
constexpr ButtonLayout LobbyBackButton = {"Back to Main Menu", {0.01, 0.94, 0.23, 0.05, ScreenZ}};
constexpr ButtonLayout ChangeNameButton = {"Change Name", {0.01, 0.01, 0.23, 0.05, ScreenZ}};
constexpr Placement NameBoxPlace = {0.05, 0.45, 0.9, 0.1, CoverZ};
constexpr const char* DefaultNameText = "(using default name)";
constexpr Placement NameLabelPlace = {0, 0, 1, 0.0625, LabelZ};   // within the list's area
constexpr Placement HeaderLinePlace = {0, 0.0625, 1, 0, LabelZ};  // within the list's area
constexpr uint64_t PlayerRowsShown = 20;
constexpr double PlayerListBarWidth = 0.02;
constexpr Placement PlayerNamePlace = {0, 0, 0.7, 1, LabelZ};      // within a row
constexpr Placement InvitePlace = {0.71, 0.1, 0.28, 0.8, LabelZ};  // within a row

// The online match.
constexpr Placement OnlineResultPlace = {0, 0, 1, 1, CoverZ};
constexpr Placement BannerPlace = {0, 0, 1, 1, BannerZ};
