/*
 * Keeps the boxes that draw the board in one shared boardView: frame, column arrows, coins and
 * winning rings. A dropped coin starts at the arrows' height and advanceFallingCoin moves it down;
 * when it lands, coinRested first shows the rings that waited for it, then calls the hooks. At
 * most one coin falls at a time. The coin list keeps the order of adding, which showFirstCoins and
 * removeLastCoin rely on.
 */
#include "game/board/board_view.h"

#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/ui/look_box.h"

BoardView boardView;

void addBoardViewHook(BoardViewHook* hook) { qnListAdd(&boardView.hooks, hook); }
void removeBoardViewHook(BoardViewHook* hook) { qnListRemove(&boardView.hooks, hook); }

static void showWaitingMarks() {
    BoardView& v = boardView;
    for (int cell = 0; cell < BoardCells; cell++) {
        // A cell that already has its ring is skipped, so marking it again neither adds a second
        // box nor loses the first. Cells count row by row: with seven columns, cell 9 is column 2
        // of row 1.
        if (!(v.waitingMarks >> cell & 1) || v.winMarks[cell]) continue;
        Box* mark = qnCreateBox(qnLoadImage(WinMarkImage), nullptr);
        placePiece(mark, boardCellX(cell % BoardColumns), boardCellY(cell / BoardColumns), WinMarkZ);
        v.winMarks[cell] = mark;
    }
    v.waitingMarks = 0;
}

// The falling coin came to rest in row: the marks that waited for it, then
// whoever listens.
static void coinRested(int row) {
    showWaitingMarks();
    const List& hooks = boardView.hooks;
    for (uint64_t i = 0; i < hooks.count; i++) {
        const BoardViewHook* hook = qnListAt<BoardViewHook>(&hooks, i);
        if (hook->coinRested) hook->coinRested(hook->context, row);
    }
}

static void boardCleared() {
    const List& hooks = boardView.hooks;
    for (uint64_t i = 0; i < hooks.count; i++) {
        const BoardViewHook* hook = qnListAt<BoardViewHook>(&hooks, i);
        if (hook->cleared) hook->cleared(hook->context);
    }
}

static Box* createPiece(const char* image, double x, double y, uint8_t z) {
    Box* piece = qnCreateBox(qnLoadImage(image), nullptr);
    placePiece(piece, x, y, z);
    return piece;
}

void buildBoardFrame() {
    for (int n = 0; n < FramePieceCount; n++) {
        const FramePiece& p = BoardFrame[n];
        Box* piece = createPiece(p.image, p.x, p.y, FrameZ);
        if (p.outlined) piece->borderColour = SquareOutline;
        boardView.framePieces[n] = piece;
    }
}

void showBoardFrame(bool visible) {
    for (Box* piece : boardView.framePieces)
        if (piece) piece->visible = visible;
}

void destroyBoardFrame() {
    for (Box*& piece : boardView.framePieces) {
        if (piece) qnDestroyBox(piece);
        piece = nullptr;
    }
}

const char* coinImage(bool blue) { return blue ? BlueCoinImage : RedCoinImage; }

void createColumnArrows(void (*onClick)(Box* arrow)) {
    for (int i = 0; i < BoardColumns; i++) {
        Box* arrow = qnCreateBox(qnLoadImage(ArrowImage), qnLoadImage(coinImage(false)));
        placePiece(arrow, boardCellX(i), ArrowY, ArrowZ);
        arrow->hoverable = true;
        arrow->onLeftClick = onClick;
        boardView.columnArrows[i] = arrow;
    }
}

void destroyColumnArrows() {
    for (Box*& arrow : boardView.columnArrows) {
        if (arrow) qnDestroyBox(arrow);
        arrow = nullptr;
    }
}

int arrowColumn(const Box* arrow) {
    // Destroyed arrows leave null slots, so a null argument is refused before it could match one.
    for (int i = 0; i < BoardColumns; i++)
        if (arrow && boardView.columnArrows[i] == arrow) return i;
    return -1;
}

void setArrowsCoin(bool blue) {
    Texture* coin = qnLoadImage(coinImage(blue));
    for (Box* arrow : boardView.columnArrows)
        if (arrow) arrow->hoverTexture = coin;
}

void clearArrowsCoin() {
    for (Box* arrow : boardView.columnArrows)
        if (arrow) arrow->hoverTexture = nullptr;
}

void showColumnArrows(bool visible) {
    for (Box* arrow : boardView.columnArrows)
        if (arrow) arrow->visible = visible;
}

bool anyArrowVisible() {
    for (Box* arrow : boardView.columnArrows)
        if (arrow && arrow->visible) return true;
    return false;
}

Box* addCoin(int column, int row, bool blue) {
    BoardView& v = boardView;
    if (v.fallingCoin) {
        // A coin still falling is put at its target and reported as rested before fallTarget and
        // fallRow are overwritten for the new one.
        v.fallingCoin->y = v.fallTarget;
        coinRested(v.fallRow);
    }
    Box* coin = createPiece(coinImage(blue), boardCellX(column), ArrowY, CoinZ);
    v.fallingCoin = coin;
    v.fallTarget = boardCellY(row);
    v.fallRow = row;
    // Listed as soon as it drops, so coins.count includes a coin still falling.
    qnListAdd(&v.coins, coin);
    return coin;
}

static void destroyCoin(void* coin) { qnDestroyBox(static_cast<Box*>(coin)); }

void clearCoins() {
    clearWinningLine();
    qnListClear(&boardView.coins, destroyCoin, true);
    // The falling coin's box was destroyed with the list; a kept pointer would be written through
    // by the next advanceFallingCoin. The hooks are told last, so they find an empty board.
    boardView.fallingCoin = nullptr;
    boardCleared();
}

// Coins are appended as they drop, and taking the last one off an unordered
// list moves nothing, so the last item is always the latest coin.
void removeLastCoin() {
    clearWinningLine();
    List& coins = boardView.coins;
    if (!coins.count) return;
    Box* coin = qnListAt<Box>(&coins, coins.count - 1);
    qnListRemove(&coins, coin);
    qnDestroyBox(coin);
}

void advanceFallingCoin() {
    BoardView& v = boardView;
    if (!v.fallingCoin) return;
    // y grows downwards at 4 units a second: a frame of 0.02 seconds moves the coin by 0.08.
    v.fallingCoin->y += 4.0 * qnFrameTime();
    if (!(v.fallingCoin->y < v.fallTarget)) {
        // A long frame can overshoot, so the coin is set back to its exact cell.
        v.fallingCoin->y = v.fallTarget;
        // Cleared before coinRested, so that a hook calling markWinningLine gets its rings at
        // once.
        v.fallingCoin = nullptr;
        coinRested(v.fallRow);
    }
}

// The coin appears in its cell without a fall, so no coinRested hook runs for it.
Box* placeRestingCoin(int column, int row, bool blue) {
    Box* coin = createPiece(coinImage(blue), boardCellX(column), boardCellY(row), CoinZ);
    qnListAdd(&boardView.coins, coin);
    return coin;
}

// With 10 coins, a count of 3 shows items 0 to 2 and hides the others.
void showFirstCoins(uint64_t count) {
    const List& coins = boardView.coins;
    for (uint64_t i = 0; i < coins.count; i++) qnListAt<Box>(&coins, i)->visible = i < count;
    // The rings belong to the finished board: an earlier position has no line.
    for (Box* mark : boardView.winMarks) {
        if (mark) mark->visible = count >= coins.count;
    }
}

void markWinningLine(CellSet cells) {
    // Added to the waiting set, so several lines can be marked. With no coin falling, no landing
    // would come to show them, so they are shown now.
    boardView.waitingMarks |= cells;
    if (!boardView.fallingCoin) showWaitingMarks();
}

void clearWinningLine() {
    for (Box*& mark : boardView.winMarks) {
        if (mark) qnDestroyBox(mark);
        mark = nullptr;
    }
    boardView.waitingMarks = 0;
}
