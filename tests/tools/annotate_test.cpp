// Annotated games: the fixed writers on known positions, and whole runs of the
// engine binary compared line by line, with the search's own figures masked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_extract.h"

namespace {
std::string DataFile(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tools/")) + "/data/" + name;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Compares line by line; "*" in an expected line stands for any text (a value or a line the search may vary).
void ExpectLinesMatch(const std::string& text, const std::vector<std::string>& expected) {
  std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), expected.size()) << text;
  for (size_t i = 0; i < lines.size(); i++) {
    std::string pattern;
    for (char c : expected[i]) pattern += c == '*' ? std::string(".*") : std::regex_replace(std::string(1, c), std::regex(R"([\^$.|?+()\[\]{}\\])"), R"(\$&)");
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(pattern))) << "line " << i + 1 << ": " << lines[i] << "\nexpected: " << expected[i];
  }
}

std::string WriteTextFile(const std::string& directory, const char* name, const std::string& text) {
  std::string path = directory + "/" + name;
  WriteWholeFile(path, text);
  return path;
}

// Runs the engine on the lines in a fresh directory holding the games as game.pgn.
EngineRun Annotate(const std::string& directory, const std::string& games, const std::string& lines) {
  WriteTextFile(directory, "game.pgn", games);
  EngineLaunch launch;
  launch.input = "sd 3\n" + lines;
  launch.working_directory = directory;
  return RunEngine(launch);
}

std::vector<std::string> Header(const char* round, const char* white, const char* white_elo, const char* black,
                                const char* black_elo, const char* result, const char* sides, const char* end = "") {
  std::string e = end;
  return {std::string("[Event \"Club blitz\"]") + e,
          "[Site \"Tolven test room\"]" + e,
          "[Date \"2026.12.27\"]" + e,
          std::string("[Round \"") + round + "\"]" + e,
          std::string("[White \"") + white + "\"]" + e,
          std::string("[WhiteElo \"") + white_elo + "\"]" + e,
          std::string("[Black \"") + black + "\"]" + e,
          std::string("[BlackElo \"") + black_elo + "\"]" + e,
          std::string("[Result \"") + result + "\"]" + e,
          "[Annotator \"Tolven v22.0\"]" + e,
          std::string("{") + sides + "}" + e,
          "{using a scoring margin of +0.50 pawns.}" + e,
          "{search time limit is 10.00}" + e,
          e};
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(Annotate, TwoGamesAsTextWithVariationsAndSuggestions) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run = Annotate(directory, ReadWholeFile(DataFile("annotate_games.pgn")),
                           "annotate game.pgn wb 1-999 0.5 10 2\n");
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::string> expected = Joined({
      Header("1", "Ann Example", "1500", "Bob Sample", "1400", "1-0", "annotating both black and white moves."),
      {
          "  1.      e4      e5",
          "  2.     Bc4     Nc6",
          "  3.     Qh5     Nf6",
          // The move played, then the best lines found, then the variation's move.
          "                ({3:Mat01}  3. ... Nf6 4. Qxf7# $18)",
          "                ({3:*}  3. ... * $1*)",
          "                ({3:*}  3. ... * $1*)",
          "                ({suggested 3:*}  g6 * $1*)",
          "  4.   Qxf7#",
          "       1-0 ",
      },
      Header("2", "Bob Sample", "1400", "Ann Example", "1500", "0-1", "annotating both black and white moves."),
      {
          "  1.      f3      e5",
          "  2.      g4",
          "                ({3:-Mat01}  2. g4 Qh4# $19)",
          "                ({3:*}  2. * $1*)",
          "                ({3:*}  2. * $1*)",
          "",
          // After white's variations black's reply comes with its number again.
          "  2.     ...    Qh4#",
          "",
          "       0-1 ",
      },
  });
  ExpectLinesMatch(ReadWholeFile(directory + "/game.pgn.can"), expected);
  EXPECT_NE(run.output.find("White(3): Qh5\n"), std::string::npos);
  EXPECT_NE(run.output.find("\n              Searching only the move played in game.--------------------\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("\n              Searching only the move suggested.--------------------\n"),
            std::string::npos);
  // Other programs read it as PGN, the engine's lines as legal variations.
  ExpectPgnExtractReplays(directory + "/game.pgn.can",
                          {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -",
                           "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -"});
}

TEST(Annotate, HtmlPageHoldsBothGamesWithDiagrams) {
  std::string directory = MakeTemporaryDirectory();
  Annotate(directory, ReadWholeFile(DataFile("annotate_games.pgn")), "annotateh game.pgn b 1-999 0.5 10 1\n");
  std::string page = ReadWholeFile(directory + "/game.pgn.html");
  std::vector<std::string> lines = SplitLines(page);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"");
  EXPECT_EQ(lines[1], "          \"http://www.w3.org/TR/REC-html40/loose.dtd\">");
  EXPECT_EQ(lines[3], "<HEAD><TITLE>game.pgn.html</TITLE>");
  EXPECT_EQ(lines[7], "[Event \"Club blitz\"]<br>");
  EXPECT_EQ(page.substr(page.size() - 16), "</BODY>\n</HTML>\n");
  // One page: one head, one tail, two games; black's blunder of the first game gets its diagram.
  auto count = [&](const std::string& text) {
    int n = 0;
    for (size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count("<HTML>"), 1);
  EXPECT_EQ(count("</HTML>"), 1);
  EXPECT_EQ(count("[Annotator \"Tolven v22.0\"]<br>\n{annotating only black moves.}<br>\n"), 2);
  EXPECT_EQ(count("<TABLE Border=1 CellSpacing=0 CellPadding=0>"), 1);
  EXPECT_NE(page.find("  3.     Qh5     Nf6\n<br>\n<TABLE"), std::string::npos) << page;
  EXPECT_NE(page.find("</TABLE>\n<H2>Black to move.</H2>\n<BR>\n                ({3:Mat01}  3. ... Nf6 4. Qxf7# +-)<br>\n"),
            std::string::npos);
  EXPECT_NE(page.find("       1-0 <br>\n<br>\n"), std::string::npos);
}

TEST(Annotate, LatexDocumentForOnePlayer) {
  std::string directory = MakeTemporaryDirectory();
  Annotate(directory, ReadWholeFile(DataFile("annotate_games.pgn")), "annotatet game.pgn Bob 3 0.5 10\n");
  std::string document = ReadWholeFile(directory + "/game.pgn.tex");
  EXPECT_EQ(document.rfind("\\documentclass[12pt,twocolumn]{article}\n% This is a LaTeX file generated by Tolven \n", 0), 0u);
  EXPECT_NE(document.find("\\newenvironment{mainline}[2]{\\bf\\newcommand{\\result}{#1}%\n"), std::string::npos);
  EXPECT_NE(document.find("\\textbf{\\sc Ann Example 1500 -- Bob Sample 1400}\\\\\n{\\em Tolven test room, 2026.12.27}\\\\\n"
                          "{\\small Club blitz, Round: 1}\\\\\n\\begin{mainline}{1-0}{Tolven v22.0}\n"),
            std::string::npos);
  // Bob is black in the first game and white in the second; his blunder in the first is shown.
  EXPECT_NE(document.find("   \\begin{variation}\\{3:Mat01\\}  3. ... Nf6 4. Qxf7# \\wdecisive\n   \\end{variation}\n"),
            std::string::npos);
  EXPECT_NE(document.find("\\begin{mainline}{0-1}{Tolven v22.0}\n"), std::string::npos);
  EXPECT_NE(document.find("\\begin{flushright}{\\small annotating for player Bob\\\\\nusing a scoring margin of +0.50 "
                          "pawns.\\\\\nsearch time limit is 10.00\\\\\n } \\end{flushright}"),
            std::string::npos);
  EXPECT_EQ(document.substr(document.size() - 17), "\n\n\\end{document}\n");
}

TEST(Annotate, RangeMarginAndMarker) {
  std::string games = ReadWholeFile(DataFile("annotate_games.pgn"));
  struct Case {
    const char* line;
    std::vector<std::string> moves;
  };
  const Case cases[] = {
      // Outside the range and for the other colour nothing is searched.
      {"annotate game.pgn w 1-2 0.5 10 1\n", {"  1.      e4      e5", "  2.     Bc4     Nc6", "  3.     Qh5     Nf6",
                                               "  4.   Qxf7#", "       1-0 "}},
      // A negative margin shows every line, even where the move played was the best.
      {"annotate game.pgn w 4 -1 10 1\n", {"  1.      e4      e5", "  2.     Bc4     Nc6", "  3.     Qh5     Nf6",
                                            "  4.   Qxf7#", "                ({*:*}  4. Qxf7# $18)", "", "",
                                            "       1-0 "}},
      // With nmoves 0 only the move played is searched: there is no best line to fall short of,
      // so only a negative margin shows it.
      {"annotate game.pgn wb 3 0.5 10 0\n", {"  1.      e4      e5", "  2.     Bc4     Nc6", "  3.     Qh5     Nf6",
                                               "                ({suggested 3:*}  g6 * $1*)", "  4.   Qxf7#",
                                               "       1-0 "}},
      {"annotate game.pgn b 3 -1 10 0\n", {"  1.      e4      e5", "  2.     Bc4     Nc6", "  3.     Qh5     Nf6",
                                             "                ({3:Mat01}  3. ... Nf6 4. Qxf7# $18)",
                                             "                ({suggested 3:*}  g6 * $1*)", "  4.   Qxf7#",
                                             "       1-0 "}},
      // The marker ends the game after the first move that gets variations.
      {"annotate game.pgn b 1-b 0.5 10 1\n", {"  1.      e4      e5", "  2.     Bc4     Nc6", "  3.     Qh5     Nf6",
                                               "                ({3:Mat01}  3. ... Nf6 4. Qxf7# $18)",
                                               "                ({3:*}  3. ... * $1*)",
                                               "                ({suggested 3:*}  g6 * $1*)", "", "       1-0 "}},
  };
  for (const Case& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    Annotate(directory, games, c.line);
    std::string text = ReadWholeFile(directory + "/game.pgn.can");
    std::vector<std::string> lines = SplitLines(text);
    ASSERT_GT(lines.size(), 14u) << c.line << text;
    // The first game's moves, after its header.
    std::string first_game;
    for (size_t i = 14; i < lines.size() && lines[i].rfind("[Event", 0) != 0; i++) first_game += lines[i] + "\n";
    SCOPED_TRACE(c.line);
    ExpectLinesMatch(first_game, c.moves);
  }
}

TEST(Annotate, BadRequestsAndBrokenGames) {
  std::string directory = MakeTemporaryDirectory();
  // An illegal move ends its game; the rest of its moves are no game of their own.
  std::string games =
      "[White \"Ann Example\"]\n[Black \"Bob Sample\"]\n[Result \"*\"]\n\n1. e4 e5 2. Ke3 Nc6 3. d4 *\n\n"
      "[White \"Cid Third\"]\n[Black \"Ann Example\"]\n[Result \"1-0\"]\n\n1. d4 d5 1-0\n";
  // Earlier outputs: a mistyped colour or a player of no game must leave them as they were.
  const std::string earlier_text = "  1.      e4      e5\n", earlier_document = "\\end{document}\n";
  WriteTextFile(directory, "game.pgn.can", earlier_text);
  WriteTextFile(directory, "game.pgn.tex", earlier_document);
  std::string blocked = directory + "/blocked.pgn";
  WriteWholeFile(blocked, games);
  // A directory where the output file should go cannot be written.
  std::string mkdir = "mkdir " + blocked + ".can";
  ASSERT_EQ(system(mkdir.c_str()), 0);
  EngineRun run = Annotate(directory, games,
                           "annotate game.pgn\n"
                           "annotate missing.pgn w 1 0.5 10\n"
                           "annotate blocked.pgn w 1 0.5 10\n"
                           "annotate game.pgn x 1 0.5 10\n"
                           "annotatet game.pgn Nobody 1 0.5 10\n"
                           "annotateh game.pgn Ann 1 0.5 10\n");
  EXPECT_EQ(run.exit_code, 0);
  std::string output = run.output;
  EXPECT_NE(output.find("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"), std::string::npos);
  EXPECT_NE(output.find("unable to open missing.pgn for input\n"), std::string::npos);
  EXPECT_NE(output.find("unable to open blocked.pgn.can for output\n"), std::string::npos);
  EXPECT_NE(output.find("invalid color specification, retry\n"), std::string::npos);
  EXPECT_NE(output.find("Player name doesn't match any PGN name tag, retry\n"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(directory + "/game.pgn.can"), earlier_text);
  EXPECT_EQ(ReadWholeFile(directory + "/game.pgn.tex"), earlier_document);
  std::string page = ReadWholeFile(directory + "/game.pgn.html");
  EXPECT_NE(page.find("  1.      e4      e5\n\n       * <br>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("[White \"Cid Third\"]<br>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("  1.      d4      d5\n\n       1-0 <br>\n"), std::string::npos) << page;
  // Two games, two headers: the broken game's rest made none.
  size_t second = page.find("[Annotator", page.find("[Annotator") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(page.find("[Annotator", second + 1), std::string::npos);
}

TEST(Annotate, GameFromAPositionWithBlackToMove) {
  std::string directory = MakeTemporaryDirectory();
  Annotate(directory,
           "[White \"Ann Example\"]\n[Black \"Bob Sample\"]\n[Result \"0-1\"]\n"
           "[FEN \"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2\"]\n\n2... Qh4# 0-1\n",
           "annotate game.pgn b 1 -1 10\n");
  std::vector<std::string> lines = SplitLines(ReadWholeFile(directory + "/game.pgn.can"));
  ASSERT_GT(lines.size(), 10u);
  // The set-up, numbered from move 1 as the moves are.
  EXPECT_EQ(lines[9], "[FEN \"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 1\"]");
  EXPECT_EQ(lines[10], "[SetUp \"1\"]");
  std::vector<std::string> moves(lines.begin() + std::min<size_t>(16, lines.size()), lines.end());
  std::vector<std::string> expected = {"  1.     ...    Qh4#", "                ({3:-Mate}  1. ... Qh4# $19)", "",
                                       "       0-1 "};
  EXPECT_EQ(moves, expected);
  ExpectPgnExtractReplays(directory + "/game.pgn.can", {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -"});
}
}  // namespace

namespace {
// The header of a game with only White, Black and Result tags (and a FEN tag
// when set up from a position), annotated with both colours.
std::vector<std::string> ShortHeader(const char* white, const char* black, const char* margin,
                                     const std::string& fen = "") {
  std::vector<std::string> header = {"[Event \"?\"]",  "[Site \"?\"]",         "[Date \"????.??.??\"]",
                                     "[Round \"?\"]",  std::string("[White \"") + white + "\"]", "[WhiteElo \"\"]",
                                     std::string("[Black \"") + black + "\"]", "[BlackElo \"\"]", "[Result \"*\"]",
                                     "[Annotator \"Tolven v22.0\"]", "{annotating both black and white moves.}",
                                     std::string("{using a scoring margin of ") + margin + " pawns.}",
                                     "{search time limit is 1.00}", ""};
  if (!fen.empty()) header.insert(header.begin() + 9, {"[FEN \"" + fen + "\"]", "[SetUp \"1\"]"});
  return header;
}

TEST(Annotate, GamesSetUpWithoutTheNormalCastlingRights) {
  // Each game starts from its own FEN or from the normal start. The set-up game,
  // black to move with only one castling right, follows a normal game (its FEN
  // tag is read while that game's last move is still to be played) and comes
  // before another.
  std::string directory = MakeTemporaryDirectory();
  WriteTextFile(directory, "three.pgn",
                "[White \"Cid\"]\n[Black \"Dan\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n"
                "[FEN \"4k3/8/8/8/8/8/8/4K2R b K - 0 1\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n"
                "1... Kd7 2. O-O Ke6 *\n\n"
                "[White \"Cid\"]\n[Black \"Dan\"]\n[Result \"*\"]\n\n1. d4 d5 *\n");
  EngineRun run = Annotate(directory,
                           "[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n"
                           "[FEN \"r3k2r/ppp2ppp/8/8/8/8/PPP2PPP/R3K2R w - - 0 1\"]\n\n1. Kd2 Kd7 2. Ke2 Ke7 *\n",
                           "annotate three.pgn wb 1-999 9 1 1\n"
                           "annotate game.pgn wb 1-999 0.5 1 1\n"
                           // The game position afterwards is the last game's end, with no castling rights.
                           "savepos\nO-O\nRhd1\nsavepos\nquit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLinesMatch(ReadWholeFile(directory + "/three.pgn.can"),
                   Joined({ShortHeader("Cid", "Dan", "+9.00"),
                           {"  1.      e4      e5", "  2.     Nf3     Nc6", "", "       * "},
                           ShortHeader("Ann", "Bob", "+9.00", "4k3/8/8/8/8/8/8/4K2R b K - 0 1"),
                           {"  1.     ...     Kd7", "  2.     O-O     Ke6", "", "       * "},
                           ShortHeader("Cid", "Dan", "+9.00"),
                           {"  1.      d4      d5", "", "       * "}}));
  // The kings have left the squares castling needs: no move of the output comes from a castling.
  ExpectLinesMatch(ReadWholeFile(directory + "/game.pgn.can"),
                   Joined({ShortHeader("Ann", "Bob", "+0.50", "r3k2r/ppp2ppp/8/8/8/8/PPP2PPP/R3K2R w - - 0 1"),
                           {"  1.     Kd2     Kd7", "  2.     Ke2", "                ({3:*}  2. Ke2 * $1*)",
                            "                ({3:*}  2. * $1*)", "", "  2.     ...     Ke7", "", "       * "}}));
  EXPECT_EQ(run.output.find("O-O-O"), std::string::npos);
  EXPECT_NE(run.output.find("setboard r6r/ppp1kppp/8/8/8/8/PPP1KPPP/R6R w  -\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Illegal move: O-O\n"), std::string::npos);
  // The move after it is played and answered, and the record check after each move finds no fault.
  EXPECT_NE(run.output.find("setboard 3r3r/"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("called from"), std::string::npos);
  // Other programs replay every game, the set-up ones from their own positions.
  ExpectPgnExtractReplays(directory + "/three.pgn.can",
                          {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", "8/8/4k3/8/8/8/8/5RK1 w - -",
                           "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq -"});
  ExpectPgnExtractReplays(directory + "/game.pgn.can", {"r6r/ppp1kppp/8/8/8/8/PPP1KPPP/R6R w - -"});
}

// A page's markup: every '<' opens one of the page's own elements and every '&' an entity.
void ExpectOnlyOwnMarkup(const std::string& page) {
  static const std::regex element(R"(^<(/?(HTML|HEAD|TITLE|LINK|BODY|TABLE|TR|TD|IMG|H2|BR|br)\b|!DOCTYPE ))");
  static const std::regex entity(R"(^&(amp|lt|gt);)");
  for (size_t at = 0; at < page.size(); at++) {
    if (page[at] == '<') {
      EXPECT_TRUE(std::regex_search(page.substr(at, 12), element)) << "markup at " << page.substr(at, 40);
    } else if (page[at] == '&') {
      EXPECT_TRUE(std::regex_search(page.substr(at, 6), entity)) << "raw & at " << page.substr(at, 40);
    } else if (page[at] == '>') {
      size_t open = page.rfind('<', at);
      size_t close = at == 0 ? std::string::npos : page.rfind('>', at - 1);
      EXPECT_TRUE(open != std::string::npos && (close == std::string::npos || close < open))
          << "raw > at " << page.substr(at, 40);
    }
  }
}

TEST(Annotate, TagTextsAreShownAsWrittenInHtmlAndLatex) {
  std::string directory = MakeTemporaryDirectory();
  std::string games =
      "[Event \"<b>Club</b> & friends\"]\n[White \"Ann <Example>\"]\n[Black \"Bob \\input{x} $1 & #2 ^3 _4 ~5 %6\"]\n"
      "[Result \"*\"]\n\n1. e4 e5 *\n";
  WriteTextFile(directory, "a&b.pgn", games);
  Annotate(directory, games,
           "annotateh a&b.pgn <Example> 1 9 1 1\n"
           "annotatet game.pgn \\input{x} 1 9 1 1\n");
  std::string page = ReadWholeFile(directory + "/a&b.pgn.html");
  EXPECT_NE(page.find("<HEAD><TITLE>a&amp;b.pgn.html</TITLE>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("[Event \"&lt;b&gt;Club&lt;/b&gt; &amp; friends\"]<br>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("[White \"Ann &lt;Example&gt;\"]<br>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("{annotating for player &lt;Example&gt;}<br>\n"), std::string::npos) << page;
  ExpectOnlyOwnMarkup(page);

  std::string document = ReadWholeFile(directory + "/game.pgn.tex");
  const std::string black =
      "Bob \\textbackslash{}input\\{x\\} \\$1 \\& \\#2 \\textasciicircum{}3 \\_4 \\textasciitilde{}5 \\%6";
  EXPECT_NE(document.find("\\textbf{\\sc Ann <Example>  -- " + black + " }\\\\\n"), std::string::npos) << document;
  EXPECT_NE(document.find("{\\small <b>Club</b> \\& friends, Round: ?}\\\\\n"), std::string::npos) << document;
  EXPECT_NE(document.find("{\\small annotating for player \\textbackslash{}input\\{x\\}\\\\\n"), std::string::npos)
      << document;
  EXPECT_EQ(document.find("\\input"), std::string::npos);
}
}  // namespace

namespace {
TEST(Annotate, AnOutputThatCannotBeCompletedLeavesTheEarlierOne) {
  std::string directory = MakeTemporaryDirectory();
  WriteTextFile(directory, "game.pgn", ReadWholeFile(DataFile("annotate_games.pgn")));
  const std::string earlier = "  1.      e4      e5\n";
  WriteTextFile(directory, "game.pgn.can", earlier);
  EngineLaunch launch;
  launch.input = "sd 2\nannotate game.pgn wb 1-999 9 1 1\n";
  launch.working_directory = directory;
  // Room for the earlier output, not for the two games' text.
  launch.file_size_limit = 300;
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("unable to write game.pgn.can.\n"), std::string::npos) << run.output;
  EXPECT_EQ(ReadWholeFile(directory + "/game.pgn.can"), earlier);
}
}  // namespace
