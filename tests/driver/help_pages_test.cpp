// The shipped help file through the real program: a page for every command,
// topics found by their whole word, and a pager that eats no command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/commands.h"
#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

const char prompt[] = "White(1): ";

std::string ShippedHelpFile() { return ReadWholeFile(std::string(TOLVEN_SOURCE_DIR) + "/tolven.hlp"); }

std::vector<std::string> FileLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The topic words of a '<' line: "<undo remove>" gives undo and remove.
std::vector<std::string> TopicWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line.substr(1, line.find('>') - 1));
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Each topic word with the text of its page, read from the file itself.
std::map<std::string, std::string> PagesOf(const std::string& text) {
  std::map<std::string, std::string> pages;
  std::vector<std::string> lines = FileLines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i][0] != '<' || lines[i] == "<end>") continue;
    std::string page;
    for (size_t j = i + 1; j < lines.size() && lines[j] != "<end>"; j++) page += lines[j] + "\n";
    for (const std::string& word : TopicWords(lines[i])) pages.emplace(word, page);
  }
  return pages;
}

// Every keyword the interpreter matches (the bare FEN row has none).
std::vector<std::string> CommandKeywords() {
  std::set<std::string> seen;
  std::vector<std::string> keywords;
  for (int i = 0; CommandTableKeyword(i); i++) {
    std::string keyword = CommandTableKeyword(i);
    if (!keyword.empty() && seen.insert(keyword).second) keywords.push_back(keyword);
  }
  return keywords;
}

// The engine's answers to the lines, one per prompt, in the directory with the shipped file.
std::vector<std::string> Answers(const std::vector<std::string>& lines, std::string* output = nullptr) {
  EngineLaunch launch;
  launch.working_directory = MakeTemporaryDirectory();
  WriteWholeFile(launch.working_directory + "/tolven.hlp", ShippedHelpFile());
  for (const std::string& line : lines) launch.input += line + "\n";
  EngineRun run = RunEngine(launch);
  if (output) *output = run.output;
  std::vector<std::string> answers;
  size_t start = run.output.find(prompt);
  while (start != std::string::npos) {
    start += sizeof prompt - 1;
    size_t end = run.output.find(prompt, start);
    answers.push_back(run.output.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end;
  }
  return answers;
}

bool NamesWord(const std::string& text, const std::string& word) {
  std::string quoted;
  for (char c : word) quoted += std::string(std::isalnum(static_cast<unsigned char>(c)) ? "" : "\\") + c;
  return std::regex_search(text, std::regex("(^|[^A-Za-z0-9])" + quoted + "($|[^A-Za-z0-9])"));
}

TEST(HelpPages, EveryCommandHasItsOwnPageAndIsListed) {
  std::string text = ShippedHelpFile();
  ASSERT_FALSE(text.empty());
  std::map<std::string, std::string> pages = PagesOf(text);
  std::string list = text.substr(0, text.find("\n<end>\n"));
  std::vector<std::string> keywords = CommandKeywords();
  ASSERT_GT(keywords.size(), 100u);
  std::vector<std::string> lines;
  for (const std::string& keyword : keywords) lines.push_back("help " + keyword);
  lines.push_back("help edit");
  std::vector<std::string> answers = Answers(lines);
  ASSERT_EQ(answers.size(), lines.size() + 1);
  for (size_t i = 0; i < keywords.size(); i++) {
    const std::string& keyword = keywords[i];
    ASSERT_EQ(pages.count(keyword), 1u) << keyword;
    // The page shown is the one whose topic line names the word, and it shows its syntax.
    EXPECT_EQ(answers[i], pages[keyword]) << keyword;
    EXPECT_EQ(answers[i].find("Sorry"), std::string::npos) << keyword;
    EXPECT_TRUE(NamesWord(answers[i], keyword)) << keyword << "\n" << answers[i];
    // "help" alone shows where to look.
    if (std::isalpha(static_cast<unsigned char>(keyword[0]))) {
      EXPECT_TRUE(NamesWord(list, keyword)) << keyword;
    }
  }
  const std::string& editor = answers[keywords.size()];
  for (const char* word : {"#", "white", "black", "c", "d", "end", "."})
    EXPECT_TRUE(NamesWord(editor, word)) << word << "\n" << editor;
}

TEST(HelpPages, TheFileKeepsItsForm) {
  std::vector<std::string> lines = FileLines(ShippedHelpFile());
  std::set<std::string> topics;
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_LE(lines[i].size(), 127u) << i + 1;
    if (lines[i].empty() || lines[i][0] != '<' || lines[i] == "<end>") continue;
    // A topic line anywhere else would be found in place of the page it sits in.
    EXPECT_TRUE(i > 0 && lines[i - 1] == "<end>") << i + 1 << ": " << lines[i];
    EXPECT_EQ(lines[i].back(), '>') << i + 1;
    for (const std::string& word : TopicWords(lines[i])) EXPECT_TRUE(topics.insert(word).second) << word;
  }
  EXPECT_EQ(lines.back(), "<end>");
}

TEST(HelpPages, ATopicIsFoundByItsWholeWord) {
  std::map<std::string, std::string> pages = PagesOf(ShippedHelpFile());
  // "st" is inside "history", "end" inside every "<end>" line and "undo" shares its line.
  std::vector<std::string> answers = Answers({"help st", "help end", "help undo", "help remove", "help s", "help hist"});
  ASSERT_EQ(answers.size(), 7u);
  EXPECT_EQ(answers[0], pages["st"]);
  EXPECT_EQ(answers[0].rfind("st <seconds>\n", 0), 0u) << answers[0];
  EXPECT_EQ(answers[1], pages["end"]);
  EXPECT_EQ(answers[1].rfind("end\nquit\n", 0), 0u) << answers[1];
  EXPECT_EQ(answers[2], pages["undo"]);
  EXPECT_EQ(answers[3], answers[2]);
  EXPECT_NE(answers[2].find("remove\n"), std::string::npos) << answers[2];
  EXPECT_EQ(answers[4], "Sorry, no help available for \"s\"\n");
  EXPECT_EQ(answers[5], "Sorry, no help available for \"hist\"\n");
}

TEST(HelpPages, ThroughAPipeTheCommandsAfterHelpAllRun) {
  // The list is longer than a screen; a pause would take "sd 4" and the move as its answers.
  std::string output;
  std::vector<std::string> answers = Answers({"noise 0", "st 1", "help", "sd 4", "e4"}, &output);
  EXPECT_EQ(output.find("<return> for more"), std::string::npos);
  EXPECT_NE(output.find("White(1): search depth set to 4.\n"), std::string::npos) << output;
  std::regex iteration("[\n\r] +([0-9]+) +[0-9:.]+ ");
  int deepest = 0;
  for (std::sregex_iterator it(output.begin(), output.end(), iteration), end; it != end; ++it)
    deepest = std::max(deepest, std::stoi((*it)[1]));
  EXPECT_EQ(deepest, 4) << output;
  EXPECT_NE(output.find("Black(1): "), std::string::npos);
}

// A topic of 30 lines: one page break after line 23.
std::string LongTopicFile() {
  std::string text = "list\n<end>\n<alpha>\n";
  for (int i = 1; i <= 30; i++) text += "line " + std::to_string(i) + "\n";
  return text + "<end>\n";
}

TEST(HelpPages, AtATerminalThePagerWaitsForTheAnswer) {
  EngineSession engine(EngineSession::OnTerminal{});
  WriteWholeFile(engine.Directory() + "/tolven.hlp", LongTopicFile());
  // While the engine ponders no page break waits.
  engine.Send("ponder off");
  ASSERT_NE(engine.WaitFor("pondering disabled."), "") << engine.Output();
  engine.Send("help alpha");
  // The pause text ends no line: the answer's line follows it.
  ASSERT_NE(engine.WaitFor("line 23"), "") << engine.Output();
  // The answer is only the answer.
  engine.Send("mn 7");
  ASSERT_NE(engine.WaitFor("line 30"), "") << engine.Output();
  EXPECT_EQ(engine.Count("line 23\n<return> for more...line 24\n"), 1) << engine.Output();
  engine.Send("mn 8");
  ASSERT_NE(engine.WaitFor("move number set to 8"), "") << engine.Output();
  EXPECT_EQ(engine.Count("move number set to 7"), 0) << engine.Output();
  // Input that ends at a page break ends the listing, and the program.
  engine.Send("help alpha");
  ASSERT_NE(engine.WaitFor("line 23"), "") << engine.Output();
  EXPECT_EQ(engine.Finish(), 0) << engine.Output();
  EXPECT_EQ(engine.Count("<return> for more..."), 2) << engine.Output();
  EXPECT_EQ(engine.Count("line 24"), 1) << engine.Output();
}

TEST(HelpPages, ACommandFileIsNotPausedAtATerminal) {
  EngineSession engine(EngineSession::OnTerminal{});
  WriteWholeFile(engine.Directory() + "/tolven.hlp", LongTopicFile());
  WriteWholeFile(engine.Directory() + "/commands", "help alpha\nmn 7\n");
  engine.Send("input commands");
  ASSERT_NE(engine.WaitFor("move number set to 7"), "") << engine.Output();
  EXPECT_EQ(engine.Count("<return> for more"), 0) << engine.Output();
  EXPECT_EQ(engine.Count("line 30"), 1) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0) << engine.Output();
}

}  // namespace
