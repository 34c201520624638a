/*
 * Builds, shows and destroys the boxes of the board and lets one coin at a time fall. Frame pieces
 * and arrows sit in fixed arrays whose empty slots are null and are skipped, so showing or
 * destroying an unbuilt board does nothing. addCoin sets fallingCoin and fallTarget together;
 * advanceFallingCoin then moves that coin each frame until it lands. Its box stays in Coins until
 * clearCoins.
 */
#include "game/board_view.h"

#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

List Coins = qnListMake("Coins", -1, false, 8, true);
Box* fallingCoin = nullptr;
double fallTarget = 0.0;
Box* columnArrows[BoardColumns] = {};

// Squares, then the left and right side pieces, then the corners, which lie
// on the first and last side piece of each side.
constexpr int FramePieces = BoardCells + 2 * BoardRows + 4;
// 42 squares, 12 side pieces and 4 corners make 58 slots. buildBoardFrame fills exactly these, so
// another piece needs a higher count.
static Box* framePieces[FramePieces] = {};

static Box* createPiece(const char* image, double x, double y, uint8_t z) {
    Box* piece = qnCreateBox(qnLoadImage(image), nullptr);
    qnPlaceBox(piece, x, y, 0.1, 0.1, z);
    piece->keepAspect = true;
    return piece;
}

void buildBoardFrame() {
    int n = 0;
    for (int i = 0; i < BoardColumns; i++)
        for (int j = 0; j < BoardRows; j++) {
            // j runs from the top, board rows from the bottom: j = 0 gives y 0.2, which is
            // boardCellY(5).
            Box* square = createPiece("rd/square.png", 0.15 + 0.1 * i, 0.2 + 0.1 * j, 64);
            square->borderColour = 0xff59c8eeu;
            framePieces[n++] = square;
        }
    for (int j = 0; j < BoardRows; j++) framePieces[n++] = createPiece("rd/leftside.png", 0.05, 0.2 + 0.1 * j, 64);
    for (int j = 0; j < BoardRows; j++) framePieces[n++] = createPiece("rd/rightside.png", 0.85, 0.2 + 0.1 * j, 64);
    framePieces[n++] = createPiece("rd/topleft.png", 0.05, 0.2, 64);
    framePieces[n++] = createPiece("rd/topright.png", 0.85, 0.2, 64);
    framePieces[n++] = createPiece("rd/bottomleft.png", 0.05, 0.7, 64);
    framePieces[n++] = createPiece("rd/bottomright.png", 0.85, 0.7, 64);
}

void showBoardFrame(bool visible) {
    for (Box* piece : framePieces)
        if (piece) piece->visible = visible;
}

void destroyBoardFrame() {
    for (Box*& piece : framePieces) {
        if (piece) qnDestroyBox(piece);
        piece = nullptr;
    }
}

const char* coinImage(bool blue) { return blue ? "rd/coin_blue.png" : "rd/coin_red.png"; }

void createColumnArrows(void (*onClick)(Box* arrow)) {
    for (int i = 0; i < BoardColumns; i++) {
        Box* arrow = qnCreateBox(qnLoadImage("rd/arrow.png"), qnLoadImage(coinImage(false)));
        qnPlaceBox(arrow, boardCellX(i), arrowY, 0.1, 0.1, 96);
        arrow->keepAspect = true;
        arrow->hoverable = true;
        arrow->onLeftClick = onClick;
        columnArrows[i] = arrow;
    }
}

void destroyColumnArrows() {
    for (Box*& arrow : columnArrows) {
        if (arrow) qnDestroyBox(arrow);
        arrow = nullptr;
    }
}

// Empty slots are null, so without the test on arrow a null argument would match one and answer 0.
int arrowColumn(const Box* arrow) {
    for (int i = 0; i < BoardColumns; i++)
        if (arrow && columnArrows[i] == arrow) return i;
    return -1;
}

void setArrowsCoin(bool blue) {
    Texture* coin = qnLoadImage(coinImage(blue));
    for (Box* arrow : columnArrows)
        if (arrow) arrow->hoverTexture = coin;
}

void showColumnArrows(bool visible) {
    for (Box* arrow : columnArrows)
        if (arrow) arrow->visible = visible;
}

bool anyArrowVisible() {
    for (Box* arrow : columnArrows)
        if (arrow && arrow->visible) return true;
    return false;
}

Box* addCoin(int column, int row, bool blue) {
    // Only fallingCoin is moved each frame: a coin still in the air would hang there once the
    // pointer is overwritten.
    if (fallingCoin) fallingCoin->y = fallTarget;
    Box* coin = qnCreateBox(qnLoadImage(coinImage(blue)), nullptr);
    qnPlaceBox(coin, boardCellX(column), arrowY, 0.1, 0.1, 128);
    coin->keepAspect = true;
    fallingCoin = coin;
    fallTarget = boardCellY(row);
    qnListAdd(&Coins, coin);
    return coin;
}

static void destroyCoin(void* coin) { qnDestroyBox(static_cast<Box*>(coin)); }

void clearCoins() {
    qnListClear(&Coins, destroyCoin, true);
    // The falling coin was in Coins too; a pointer kept here would make advanceFallingCoin write
    // to a destroyed box.
    fallingCoin = nullptr;
}

void advanceFallingCoin() {
    if (!fallingCoin) return;
    fallingCoin->y += 4.0 * qnFrameTime();
    // A long frame can overshoot: from 0.6, 0.05 seconds add 0.2 and give 0.8, set back to 0.7 for
    // row 0.
    if (!(fallingCoin->y < fallTarget)) {
        fallingCoin->y = fallTarget;
        fallingCoin = nullptr;
    }
}
