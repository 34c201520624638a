// The band under the board while a match shows its analysis: a label under
// each column for its score, a line under the best columns' labels, and a
// line of text beneath (the review's move, a message). Only boxes: the
// local match decides what they say. Main thread only.
#pragma once
#include <cstdint>

#include "rules/board.h"

struct Box;

struct AnalysisBand {
    Box* scores[BoardColumns] = {};  // a label per column, 0 = leftmost; null while not built
    Box* marks[BoardColumns] = {};   // the line under a best column's label
    Box* line = nullptr;             // the line of text under the scores
};

// Built with the screen, every box hidden.
extern AnalysisBand analysisBand;

void buildAnalysisBand();
void destroyAnalysisBand();

// Column's label shows text (null or empty: nothing), marked as a best
// column or not.
void showColumnLabel(int column, const char* text, bool best);
// Hides every column's label and mark.
void hideColumnLabels();
// The line of text under the scores; null or empty hides it.
void showAnalysisLine(const char* text);
