/*
 * Creates and fills the score labels, the best-column lines and the line of text under the board.
 * The boxes live from buildAnalysisBand to destroyAnalysisBand and start hidden; in between, the
 * show functions only change textures and visibility, and they do nothing while the band is not
 * built.
 */
#include "game/board/analysis_band.h"

#include "engine/ui/box.h"
#include "game/ui/look_box.h"

AnalysisBand analysisBand;

void buildAnalysisBand() {
    AnalysisBand& a = analysisBand;
    for (int c = 0; c < BoardColumns; c++) {
        a.scores[c] = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(a.scores[c], boardCellX(c), AnalysisScoreY, PieceSize, AnalysisScoreHeight, LabelZ);
        // Squeezed like the board's pieces, so that each label stays under
        // its column whatever the window's shape.
        a.scores[c]->keepAspect = true;
        a.scores[c]->visible = false;
        a.marks[c] = qnCreateBox(nullptr, nullptr);
        // Inset by the same amount on both sides, so the line is centred under its label.
        qnPlaceBox(a.marks[c], boardCellX(c) + AnalysisMarkInset, AnalysisMarkY, PieceSize - 2 * AnalysisMarkInset,
                   AnalysisMarkHeight, LabelZ);
        a.marks[c]->keepAspect = true;
        a.marks[c]->fillColour = AnalysisMarkColour;
        a.marks[c]->visible = false;
    }
    a.line = qnCreateBox(nullptr, nullptr);
    placeBox(a.line, AnalysisLinePlace);
    a.line->visible = false;
}

void destroyAnalysisBand() {
    AnalysisBand& a = analysisBand;
    for (int c = 0; c < BoardColumns; c++) {
        if (a.scores[c]) qnDestroyBox(a.scores[c]);
        if (a.marks[c]) qnDestroyBox(a.marks[c]);
    }
    if (a.line) qnDestroyBox(a.line);
    // With every pointer null again, later show calls and a second destroy do nothing.
    a = {};
}

void showColumnLabel(int column, const char* text, bool best) {
    // Labels and marks are built together, so testing the label covers the mark too.
    if (column < 0 || column >= BoardColumns || !analysisBand.scores[column]) return;
    Box* label = analysisBand.scores[column];
    const bool shown = text && text[0];
    label->texture = shown ? labelText(text) : nullptr;
    label->visible = shown;
    // An empty label hides its mark even when best is set.
    analysisBand.marks[column]->visible = shown && best;
}

void hideColumnLabels() {
    for (int c = 0; c < BoardColumns; c++) showColumnLabel(c, nullptr, false);
}

void showAnalysisLine(const char* text) {
    Box* line = analysisBand.line;
    if (!line) return;
    const bool shown = text && text[0];
    line->texture = shown ? labelText(text) : nullptr;
    line->visible = shown;
}
