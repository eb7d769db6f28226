// Analysis and test tools: the evaluation symmetry test, perft, the benchmark,
// analyze mode, annotation and test suites.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "search/search.h"

// ---- Perft -------------------------------------------------------------
// Leaf paths counted by the perft runs since it was last cleared.
extern uint64_t perft_count;

// Adds to perft_count the legal move sequences of length depth from the block's
// position, side to move, moves made from ply on. The list of ply starts at
// move_list_end[ply - 1]. A walk that would run past the move store or the ply
// arrays counts nothing below that point.
void RunPerft(SearchBlock* block, int ply, int depth, int side);

// ---- Test files ----------------------------------------------------------
// Reads one line of a test file into line (capacity bytes) without its line
// end, carriage returns turned into blanks; 0 at the end of the file. A longer
// line is skipped whole with a message, -1.
int ReadTestLine(FILE* file, char* line, int capacity);

// ---- Evaluation symmetry test ------------------------------------------
// Scores every position of the file as read and mirrored; reports those whose
// four scores differ.
void RunEvalTest(SearchBlock* block, const char* file_name);

// ---- Benchmark ---------------------------------------------------------
// Searches the six benchmark positions to their fixed depths and reports the node rate.
void RunBenchmark();

// ---- Test suites ---------------------------------------------------------
// Searches each position of a test file and judges the move found against its
// solutions. A file whose first line has no "title" is read as EPD.
void RunTestSuite(SearchBlock* block, const char* file_name);
// One EPD record per line with bm or am moves and an optional id title.
void RunEpdTestSuite(SearchBlock* block, const char* file_name);

// ---- Game annotation -----------------------------------------------------
// Annotates the games of a PGN file as the "annotate" line in command_line asks.
void AnnotateGameFile(SearchBlock* block);
// The text with the characters of HTML (& < >) or of LaTeX (\ { } $ & # ^ _ ~ %)
// escaped, so that it is shown as written. Each keeps four static results in
// turn: at most four may stand in one call. A text of up to 127 characters fits whole.
constexpr int escaped_text_size = 2048;
const char* EscapeHtmlText(const char* text);
const char* EscapeLatexText(const char* text);
// The title is escaped here.
void WriteHtmlPageHead(const char* title, FILE* file);
void WriteHtmlPageTail(FILE* file);
void WriteLatexPreamble(const char* name, FILE* file);
void WriteLatexDocumentTail(FILE* file);
// The block's position with side to move.
void WriteHtmlBoardDiagram(SearchBlock* block, int side, FILE* file);
void WriteLatexBoardDiagram(SearchBlock* block, int side, FILE* file);
// The moves of line from the block's position, side to move first, in one
// static text; with display category 64 they carry move numbers.
const char* FormatVariation(SearchBlock* block, int side, const PvRecord* line);
// The same, numbered only when asked.
const char* FormatLineMoves(SearchBlock* block, int side, const PvRecord* line, int numbered);
// The evaluation symbol of a score of side: text for HTML, a NAG otherwise, a macro for LaTeX.
const char* AnnotateScoreSymbol(int score, int side, int html, int latex);

// ---- Analyze mode ------------------------------------------------------
// Searches the game position until a line arrives, plays the moves typed for
// either side and runs commands, until "exit" or the end of input.
void RunAnalysisLoop();
