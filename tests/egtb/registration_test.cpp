/*
 * Fills temporary directories with plain, compressed, sparse or damaged table files and checks
 * what registration makes of them: the returned number of men, the stored paths, the decoders and
 * the memory count. The RegistrationTest cases register inside the test process and then read
 * table_descriptors. The RegistrationErrors cases start the engine as a separate run with
 * TOLVEN_TB_PATH set, because a bad file ends the program, and look at its exit code and output.
 * Files have to be in place before registration, since the checks read what that one pass stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "egtb/egtb_fixture.h"
#include "egtb/table_writer.h"
#include "support/engine_run.h"

namespace {

using RegistrationTest = TablebaseFilesTest;

// Writes one byte per entry, so it fits only tables with one-byte entries. The side must be the
// one in the file name unless both sides have the same count, because registration checks the
// size.
void WritePlain(const std::string& path, int table, int side) {
  WriteBytes(path, PatternBytes(table_descriptors[table].entry_count[side]));
}

// The result is the largest number of men among the tables found, kings included: kqk has 3 and
// knkn has 4, so 4 comes back.
TEST_F(RegistrationTest, ThreeAndFourManFilesGiveFour) {
  int kqk = FindTable("kqk"), knkn = FindTable("knkn");
  WritePlain(Path("kqk.nbw"), kqk, 0);
  WritePlain(Path("kqk.nbb"), kqk, 1);
  WritePlain(Path("knkn.nbw"), knkn, 0);
  WritePlain(Path("knkn.nbb"), knkn, 0);  // never looked for
  EXPECT_EQ(Register(), 4);
  EXPECT_EQ(std::string(table_descriptors[kqk].file_path[0][0]), Path("kqk.nbw"));
  EXPECT_EQ(std::string(table_descriptors[kqk].file_path[1][0]), Path("kqk.nbb"));
  EXPECT_NE(table_descriptors[knkn].file_path[0][0], nullptr);
  // One file serves both sides of knkn. Side 1 keeps a null path although its file exists, yet the
  // next check finds it available.
  EXPECT_EQ(table_descriptors[knkn].file_path[1][0], nullptr);
  EXPECT_TRUE(IsTableAvailable(knkn, 1));
  EXPECT_FALSE(IsTableAvailable(FindTable("krk"), 0));
  // Plain files need no decoder, so nothing is counted.
  EXPECT_EQ(tb_index_bytes, 0);
}

// Each name form is tried alone in an emptied directory, so a hit can come only from that form.
TEST_F(RegistrationTest, EveryNameFormIsFound) {
  int kqkr = FindTable("kqkr");
  std::string compressed = CompressTable(PatternBytes(table_descriptors[kqkr].entry_count[0]));
  const char* forms[] = {"kqkr.nbw.emd", "kqkr_nbw.emd", "kqkr_nbw_emd", "kqkrnbw.emd"};
  for (const char* form : forms) {
    std::filesystem::remove_all(directory);
    std::filesystem::create_directory(directory);
    WriteBytes(Path(form), compressed);
    EXPECT_EQ(Register(), 4) << form;
    ASSERT_NE(table_descriptors[kqkr].file_path[0][0], nullptr) << form;
    EXPECT_EQ(std::string(table_descriptors[kqkr].file_path[0][0]), Path(form));
    EXPECT_NE(table_descriptors[kqkr].table_decoder[0][0], nullptr);
    // The total must exceed the pool of workspaces alone, which leaves a share for the decoder of
    // this file.
    EXPECT_GT(tb_index_bytes, decode_pool_size * decode_workspace_bytes);
  }
  // The plain file comes first.
  WritePlain(Path("kqkr.nbw"), kqkr, 0);
  // The last form of the loop, kqkrnbw.emd, is still in the directory, so two files compete. The
  // new pass must also drop the decoder that the previous one stored.
  Register();
  EXPECT_EQ(std::string(table_descriptors[kqkr].file_path[0][0]), Path("kqkr.nbw"));
  EXPECT_EQ(table_descriptors[kqkr].table_decoder[0][0], nullptr);
}

TEST_F(RegistrationTest, SixManTablesHaveNoShortForm) {
  int knnknn = FindTable("knnknn");
  // These 100 bytes are no valid table and would be a fatal error if opened as one. The result 0
  // therefore shows that the name is not tried for six men.
  WriteSparseFile(Path("knnknnnbw.emd"), 100);
  EXPECT_EQ(Register(), 0);
  EXPECT_EQ(table_descriptors[knnknn].file_path[0][0], nullptr);
  // A sparse plain file of the right size is enough to register.
  WriteSparseFile(Path("knnknn.nbw"), table_descriptors[knnknn].entry_count[0]);
  EXPECT_EQ(Register(), 6);
}

// Both ';' and ',' separate directories, and an empty entry stands for the current one. When two
// directories hold the same file the earlier entry wins, so krk comes from first although second
// has it too.
TEST_F(RegistrationTest, PathListOrderAndEmptyEntries) {
  int krk = FindTable("krk"), kqk = FindTable("kqk"), kbk = FindTable("kbk");
  std::string first = Path("first"), second = Path("second");
  std::filesystem::create_directory(first);
  std::filesystem::create_directory(second);
  WritePlain(first + "/krk.nbw", krk, 0);
  WritePlain(second + "/krk.nbw", krk, 0);
  WritePlain(second + "/kqk.nbw", kqk, 0);
  WritePlain(Path("kbk.nbw"), kbk, 0);
  // The working directory belongs to the whole process, so it is saved and put back at the end.
  // The checks on the tables use EXPECT, which goes on after a failure and still reaches that last
  // chdir.
  char saved[1024];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  // Three entries: first, the empty one, and second with a trailing slash. The slash must not be
  // doubled in the stored path, and the empty entry adds no prefix, so kbk is stored as "kbk.nbw".
  std::string list = first + ";;" + second + "/";
  EXPECT_EQ(InitTablebases(list.c_str()), 3);
  EXPECT_EQ(std::string(table_descriptors[krk].file_path[0][0]), first + "/krk.nbw");
  EXPECT_EQ(std::string(table_descriptors[kqk].file_path[0][0]), second + "/kqk.nbw");
  EXPECT_EQ(std::string(table_descriptors[kbk].file_path[0][0]), "kbk.nbw");
  // A trailing separator adds the current directory too.
  InitTablebases((first + ",").c_str());
  EXPECT_NE(table_descriptors[kbk].file_path[0][0], nullptr);
  ASSERT_EQ(chdir(saved), 0);
}

// Without drive letters a name like "q:" is an ordinary directory.
TEST_F(RegistrationTest, DriveLikeDirectoryIsUsedAsItIs) {
  int kqk = FindTable("kqk");
  std::filesystem::create_directory(Path("q:"));
  WritePlain(Path("q:/kqk.nbw"), kqk, 0);
  char saved[1024];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  EXPECT_EQ(InitTablebases("Q:;r:"), 0);  // letters are not folded: "Q:" is another directory
  // The missing directory "r:" is passed over and the search goes on with "q:".
  EXPECT_EQ(InitTablebases("r:;q:"), 3);
  EXPECT_EQ(std::string(table_descriptors[kqk].file_path[0][0]), "q:/kqk.nbw");
  ASSERT_EQ(chdir(saved), 0);
}

// Chunk 4 is left out, so chunks 0 to 3 register while 5 to 7 stay unused though their files
// exist. The partial table still counts as one of six men.
TEST_F(RegistrationTest, SplitTablesRegisterChunksUpToTheFirstMissing) {
  int kbnkbp = FindTable("kbnkbp");
  // A reference, so the checks after Register() see the paths it stored.
  const TableDescriptor& d = table_descriptors[kbnkbp];
  ASSERT_EQ(CountTableChunks(kbnkbp, 0), 8);
  // A full chunk has 2^31 one-byte entries, and the eighth takes what is left after seven full
  // ones.
  uint64_t full = 1ull << 31, last = d.entry_count[0] - 7 * full;
  for (int chunk = 0; chunk < 8; chunk++)
    if (chunk != 4)
      WriteSparseFile(Path("kbnkbp." + std::to_string(chunk) + ".nbw"), chunk == 7 ? last : full);
  EXPECT_EQ(Register(), 6);
  for (int chunk = 0; chunk < 8; chunk++) EXPECT_EQ(d.file_path[0][chunk] != nullptr, chunk < 4) << chunk;
  EXPECT_EQ(std::string(d.file_path[0][3]), Path("kbnkbp.3.nbw"));
}

TEST_F(RegistrationTest, ChunkNamesPastNineAndTwoByteChunks) {
  int table = FindTable("kqpkqp");
  const TableDescriptor& d = table_descriptors[table];
  ASSERT_EQ(CountTableChunks(table, 0), 12);
  ASSERT_EQ(CountTableChunks(FindTable("kbnpkb"), 1), 9);
  // A chunk number stays one character long in the file name: 10 becomes 'a' and 11 becomes 'b'.
  const char* letters = "0123456789ab";
  // Entries take two bytes here, so a chunk of 2^31 bytes holds 2^30 entries. The twelfth chunk
  // gets the entries left after eleven full ones, doubled to give bytes.
  uint64_t last_bytes = 2 * (d.entry_count[0] - 11 * (1ull << 30));
  for (int chunk = 0; chunk < 12; chunk++)
    WriteSparseFile(Path(std::string("kqpkqp.") + letters[chunk] + ".nbw"), chunk == 11 ? last_bytes : 1ull << 31);
  Register();
  EXPECT_NE(d.file_path[0][11], nullptr);
  EXPECT_EQ(std::string(d.file_path[0][10]), Path("kqpkqp.a.nbw"));
  // Only side 0 files were written, and they serve side 1 as well.
  EXPECT_TRUE(IsTableAvailable(table, 1));
}

// An unsplit six-man table has more blocks than a chunk of a split one; the
// header alone bounds them. Every block but the last decodes to code 5.
TEST_F(RegistrationTest, UnsplitTableOfManyBlocksRegisters) {
  int table = FindTable("kbnknn");
  const TableDescriptor& d = table_descriptors[table];
  // With both flags clear the table is a single file of one-byte entries, so an index is also a
  // byte offset in the plain data.
  ASSERT_EQ(d.table_flags & (split_files | wide_entries), 0u);
  // Rounding down from entries - 1 finds the start of the last block even if the count is an exact
  // multiple: 16384 entries in blocks of 8192 give 8192, where rounding 16384 itself would leave
  // an empty last block.
  uint64_t entries = d.entry_count[0], last_start = (entries - 1) / tb_block_size * tb_block_size;
  size_t full_blocks = static_cast<size_t>(last_start / tb_block_size);
  // At 8192 bytes a block, 2^18 blocks make 2^31 bytes, which is a full chunk of a split table.
  // The test needs more blocks than that.
  ASSERT_GT(full_blocks, size_t{1} << 18);
  std::string last(entries - last_start, '\0');
  for (size_t i = 0; i < last.size(); i++) last[i] = static_cast<char>(PatternCode(last_start + i));
  WriteBytes(Path("kbnknn.nbw.emd"), CompressUniformTable(full_blocks, 5, last));
  EXPECT_EQ(Register(), 6);
  ASSERT_NE(d.table_decoder[0][0], nullptr);
  EXPECT_EQ(d.table_decoder[0][0]->block_count, static_cast<int>(full_blocks + 1));
  // The samples are the first entry, one beyond the range of a signed 32-bit index, both sides of
  // the border to the last block, and the last entry.
  const uint64_t indexes[] = {0, (1ull << 31) + 77, last_start - 1, last_start, entries - 1};
  for (uint64_t index : indexes)
    EXPECT_EQ(ReadTableValue(table, 0, index), DecodeByteValue(index < last_start ? 5 : PatternCode(index))) << index;
  // The first index past the end gives the marker instead of a value.
  EXPECT_EQ(ReadTableValue(table, 0, entries), entry_not_available);
}

// Errors at registration end the program with their message.
struct FatalCase {
  const char* what;
  std::string file;
  std::string bytes;
  // Has to occur somewhere in the output. The "*** " prefix is checked apart from it, because the
  // directory between the two differs from run to run.
  std::string message;
  bool folder = false;  // a directory under the file's name
  bool fifo = false;    // a FIFO without a writer, which must not hang the start
};

TEST(RegistrationErrors, DamagedFilesEndTheProgram) {
  int kqkr = FindTable("kqkr");
  uint64_t entries = table_descriptors[kqkr].entry_count[0];
  std::string good = CompressTable(PatternBytes(entries));
  std::string broken_crc = good, wrong_banner = good;
  // The last four header bytes are the CRC of everything before them. Flipping a bit there leaves
  // the covered bytes intact, so only the CRC comparison can fail.
  broken_crc[CompressedHeaderLength(good) - 1] ^= 1;
  wrong_banner[0] ^= 1;
  // A well-formed file that is five entries short, so only the comparison of lengths can catch it:
  // 1563735 wanted, 1563730 found.
  std::string shorter = CompressTable(PatternBytes(entries - 5));
  CompressOptions small_blocks;
  small_blocks.log2_block_size = 12;
  std::string small = CompressTable(PatternBytes(entries), small_blocks);
  // For an unsplit table the two expected sizes in a message are equal, and the third number is
  // the size found. The cut file ends after the 80 fixed header bytes, inside the part that grows
  // by eight bytes per block, and is reported as out of memory.
  FatalCase cases[] = {
      {"short plain", "kqkr.nbw", PatternBytes(entries - 1),
       "kqkr.nbw corrupted 1563735 1563735 1563734\n"},
      {"crc", "kqkr.nbw.emd", broken_crc, "kqkr.nbw.emd - file broken\n"},
      {"banner", "kqkr.nbw.emd", wrong_banner, "kqkr.nbw.emd - read error\n"},
      {"compressed size", "kqkr.nbw.emd", shorter, "kqkr.nbw.emd corrupted 1563735 1563735 1563730\n"},
      {"block size", "kqkr_nbw.emd", small, "kqkr_nbw.emd: Unsupported block size 4096\n"},
      {"header cut", "kqkr.nbw.emd", good.substr(0, 100), "kqkr.nbw.emd - out of memory\n"},
      {"directory", "kqkr.nbw", "", "kqkr.nbw corrupted: not a regular file\n", true},
      {"compressed directory", "kqkr.nbw.emd", "", "kqkr.nbw.emd corrupted: not a regular file\n", true},
      {"fifo", "kqkr.nbw", "", "kqkr.nbw corrupted: not a regular file\n", false, true},
  };
  for (const FatalCase& c : cases) {
    // A fresh directory for each case keeps the bad file of one case out of the next.
    std::string directory = MakeTemporaryDirectory();
    if (c.folder)
      std::filesystem::create_directory(directory + "/" + c.file);
    else if (c.fifo)
      ASSERT_EQ(mkfifo((directory + "/" + c.file).c_str(), 0600), 0);
    else
      WriteBytes(directory + "/" + c.file, c.bytes);
    EngineLaunch launch;
    launch.input = "egtb\nquit\n";
    launch.environment = {{"TOLVEN_TB_PATH", directory}};
    EngineRun run = RunEngine(launch);
    // A run that gets as far as "quit" ends with 0, so 1 shows that registration stopped it.
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_NE(run.output.find("*** "), std::string::npos) << c.what << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << run.output;
    std::filesystem::remove_all(directory);
  }
}

// Every chunk but the last must be full: a short middle chunk would read past its end.
// Plain files show their sizes in bytes, the odd length of a two-byte table too.
TEST(RegistrationErrors, ChunkOfTheWrongSize) {
  std::string directory = MakeTemporaryDirectory();
  int kbnkbp = FindTable("kbnkbp");
  // This is the right size for the last chunk, so storing it as chunk 0 checks that the position
  // of a chunk decides its size.
  uint64_t rest = table_descriptors[kbnkbp].entry_count[0] - 7 * (1ull << 31);
  WriteSparseFile(directory + "/kbnkbp.0.nbw", rest);
  EngineLaunch launch;
  launch.input = "egtb\nquit\n";
  launch.environment = {{"TOLVEN_TB_PATH", directory}};
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 1);
  // The numbers are the size of a full chunk, the size of the last chunk and the size found. The
  // last two agree here, and the file is still refused.
  std::string expected = "*** " + directory + "/kbnkbp.0.nbw corrupted 2147483648 " + std::to_string(rest) + " " +
                         std::to_string(rest) + "\n";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  // The first bad file has to go, or the second run could stop at it again.
  std::filesystem::remove(directory + "/kbnkbp.0.nbw");
  // Two bytes per entry. One byte less gives an odd length, which must appear as it is and not
  // rounded to whole entries.
  uint64_t bytes = 2 * table_descriptors[FindTable("kppkpp")].entry_count[0];
  WriteSparseFile(directory + "/kppkpp.nbw", bytes - 1);
  run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 1);
  expected = "*** " + directory + "/kppkpp.nbw corrupted " + std::to_string(bytes) + " " + std::to_string(bytes) + " " +
             std::to_string(bytes - 1) + "\n";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  std::filesystem::remove_all(directory);
}

TEST(RegistrationErrors, EgtbCommandReportsWhatItFound) {
  std::string directory = MakeTemporaryDirectory();
  int kqk = FindTable("kqk");
  WriteBytes(directory + "/kqk.nbw.emd", CompressTable(PatternBytes(table_descriptors[kqk].entry_count[0])));
  EngineLaunch launch;
  launch.input = "egtb\negtb\nquit\n";
  launch.environment = {{"TOLVEN_TB_PATH", directory}};
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 0);
  // The 3 counts men and not files: a single file was written.
  EXPECT_NE(run.output.find("EGTB access enabled\nusing tbpath=" + directory + "\n3 piece tablebase files found\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("kb of RAM used for TB indices and decompression tables\n"), std::string::npos);
  std::filesystem::remove_all(directory);
  // Nothing found: the next "egtb" tries again.
  launch.environment = {{"TOLVEN_TB_PATH", "/nonexistent"}};
  run = RunEngine(launch);
  size_t first = run.output.find("0 piece tablebase files found\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  // Starting one character after the first hit demands a second report, one for each "egtb"
  // command.
  EXPECT_NE(run.output.find("0 piece tablebase files found\n", first + 1), std::string::npos);
}

}  // namespace
