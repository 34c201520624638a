// Shared by the text module's two files.
#pragma once

// Frees *text and makes next the text in its place.
void qnStrReplace(char** text, char* next);
