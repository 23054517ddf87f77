// End-to-end runs of the rotconst program: stdout, stderr and exit status.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each call of rotconst() fills one of these, and the tests compare its fields. A normal exit sets
// status and leaves signal 0; a death by signal sets signal and leaves status at -1, so a crash
// cannot pass for an exit status.
struct Outcome {
  int status = -1;  // exit status, or -1 if the program died of a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Reads in binary, so NUL and CR bytes come through unchanged. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs rotconst with `args`; stdout goes to `stdout_path` if one is given.
Outcome rotconst(const std::vector<std::string>& args, const char* stdout_path = nullptr) {
  const ScratchDir scratch;
  // The output goes to files rather than pipes, so the parent can wait first and read afterwards.
  // With a pipe, a child that filled it would block while the parent sat in waitpid.
  const std::string out_path = stdout_path ? stdout_path : scratch.path() + "/out";
  const std::string err_path = scratch.path() + "/err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // With stdin on /dev/null, a read from it ends at once instead of waiting for the terminal of
    // whoever runs the tests.
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0) {
      // _exit, not exit: the child is a copy of the test process, and exit would run its exit
      // handlers and flush its copied stdio buffers a second time. The test then sees status 127.
      _exit(127);
    }
    // ROTCONST_WRAPPER, words separated by blanks, runs the program under
    // another one, such as valgrind.
    std::vector<std::string> words;
    // getenv returns null for an unset variable, and a string must not be built from null, hence
    // the empty default, which yields no words.
    std::istringstream wrapper(std::getenv("ROTCONST_WRAPPER") ? std::getenv("ROTCONST_WRAPPER")
                                                               : "");
    for (std::string word; wrapper >> word;) {
      words.push_back(word);
    }
    words.push_back(ROTCONST_EXE);
    words.insert(words.end(), args.begin(), args.end());
    // These pointers point into the strings of words, so words must not change between here and
    // execvp. The list must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& w : words) {
      argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    // execvp looks a name without a slash up in PATH, so the wrapper can be given by its bare
    // name. It returns only on failure, which then ends in status 127.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Outcome run;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) {
    run.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    run.signal = WTERMSIG(wstatus);
  }
  // A caller's own stdout path is not read back, and out stays empty. Reading /dev/full, for one,
  // gives zero bytes without end, so slurp would not return.
  if (!stdout_path) {
    run.out = slurp(out_path);
  }
  run.err = slurp(err_path);
  return run;
}

const std::string fixtures = FIXTURES;
const std::string water = std::string(EXAMPLES) + "/water.xyz";

// The water line, as printed. The constants agree with the rescaled Gaussian 16
// values 798.278337, 438.723236, 283.122724 GHz to the 5e-7 relative that its
// six-decimal geometry allows.
const std::string water_line = "  798.278561  438.723079  283.122687\n";

// stderr must be empty too, so a run that prints a warning fails this check even if its result is
// right.
void expect_success(const Outcome& run, const std::string& line) {
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, line);
  EXPECT_EQ(run.err, "");
}

// Callers give the message without the program's name and the newline, which are added here. The
// comparison is of the whole text, so a second line on stderr fails it.
void expect_failure(const Outcome& run, int status, const std::string& message) {
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, "") << "nothing on stdout after an error";
  EXPECT_EQ(run.err, "rotconst: " + message + "\n");
}

TEST(Cli, PrintsTheConstantsOfAGeometry) {
  expect_success(rotconst({water}), water_line);
  expect_success(rotconst({water, "3"}), water_line);
  expect_success(rotconst({water, " 3 ", "ignored", "arguments"}), water_line);
  expect_success(rotconst({fixtures + "/labels_crlf.xyz"}), water_line);
  // Only the counted atoms are read; what follows them is never parsed.
  expect_success(rotconst({fixtures + "/truncated.xyz", "3"}), water_line);
  expect_success(rotconst({fixtures + "/water_then_junk.xyz"}), water_line);
}

TEST(Cli, FewerAtomsThanTheFileHolds) {
  // The first two atoms of water: a linear O-H pair, so A is inf.
  const Outcome run = rotconst({water, "2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, StartsWith("         inf"));
}

TEST(Cli, WideConstantsStaySeparateFields) {
  // H2 with a 0.01 A bond: B = K / (2 m_H (0.005 A)^2) = 10029337.21386 GHz.
  const Outcome run = rotconst({fixtures + "/wide.xyz"});
  // Water's constants fill 12 columns each, but 10029337.213860 takes 15, so the blank between
  // fields cannot come from padding alone.
  expect_success(run, "         inf 10029337.213860 10029337.213860\n");
  std::istringstream fields(run.out);
  std::vector<std::string> split{std::istream_iterator<std::string>(fields), {}};
  EXPECT_EQ(split.size(), 3u);
}

// The same usage text is an error without arguments (stderr, status 2) and an answer when asked
// for (stdout, status 0).
TEST(Cli, UsageHelpAndVersion) {
  const Outcome bare = rotconst({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_THAT(bare.err, StartsWith("usage: rotconst FILE [NATOMS]\n"));
  for (const char* flag : {"-h", "--help"}) {
    const Outcome help = rotconst({flag});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, bare.err);
    EXPECT_EQ(help.err, "");
  }
  expect_success(rotconst({"--version"}), "rotconst 1.0.0\n");
  expect_failure(rotconst({"-x", "3"}), 2, "unknown option, '-x'");
}

TEST(Cli, BadAtomCountArgumentIsAUsageError) {
  // 2147483648 is one more than the largest count allowed. "3x" and "1e3" begin with a valid
  // digit, so the whole argument has to be checked, and "-3" in this place is reported as a count,
  // not as an unknown option.
  for (const char* count : {"abc", "3x", "0", "-3", "", "2147483648", "1e3"}) {
    expect_failure(
        rotconst({water, count}), 2,
        std::string("atom count must be an integer from 1 to 2147483647, '") + count + "'");
  }
}

TEST(Cli, BadInputIsOneErrorLine) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string missing = fixtures + "/missing.xyz";
  const std::vector<Case> cases = {
      {{missing}, "cannot open '" + missing + "': No such file or directory"},
      {{fixtures, "3"}, "cannot read '" + fixtures + "': Is a directory"},
      {{"/dev/null"}, "/dev/null:1: file is empty"},
      {{"/dev/null", "3"}, "/dev/null:1: file is empty"},
      {{fixtures + "/truncated.xyz"}, fixtures + "/truncated.xyz:6: expected 5 atoms, found 3"},
      {{water, "2147483647"}, water + ":6: expected 2147483647 atoms, found 3"},
      {{fixtures + "/bad_symbol.xyz"},
       fixtures + "/bad_symbol.xyz:4: unknown element, a symbol is an element written as in the "
                  "periodic table (C, Cl), D or T, with an optional mass number before it (13C) "
                  "and label after it (C1), 'CL'"},
      {{fixtures + "/tabs.xyz"},
       fixtures + "/tabs.xyz:3: atom line needs a symbol and 3 coordinates, "
                  "'F\\t0\\t0\\t-0.045413571099'"},
  };
  for (const Case& c : cases) {
    expect_failure(rotconst(c.args), 1, c.message);
  }
}

class CliFiles : public ScratchTest {};

TEST_F(CliFiles, EmptyAndBinaryFiles) {
  const std::string empty = write("empty.xyz", "");
  expect_failure(rotconst({empty}), 1, empty + ":1: file is empty");
  // The length is given because a string built from the bare literal would end at the first NUL,
  // before the rest of the atom line.
  const std::string nul = write("nul.xyz", std::string("3\ntitle\nO 0 0\0 0.1\n", 20));
  expect_failure(rotconst({nul}), 1,
                 nul + ":3: coordinate is not a finite decimal number, '0\\x00'");
  // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
  // and the E of ELF is one.
  const std::string junk = write("junk.xyz", std::string("\x7f"
                                                         "ELF\x02\x01\0\0\n\xff\xfe",
                                                         11));
  expect_failure(rotconst({junk}), 1,
                 junk +
                     ":1: atom count must be an integer from 1 to 2147483647, "
                     "'\\x7fELF\\x02\\x01\\x00\\x00'");
}

TEST_F(CliFiles, UnreadableFile) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads files without read permission";
  }
  // The copy is a valid geometry, so the missing read permission is all that can make the run
  // fail.
  const std::string path = write("secret.xyz", slurp(water));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  expect_failure(rotconst({path}), 1, "cannot open '" + path + "': Permission denied");
}

TEST_F(CliFiles, HugeHeaderLineIsSkipped) {
  const std::string text = slurp(water);
  const std::size_t first_line = text.find('\n') + 1;
  // Only the title is replaced, by 1 MiB of h. The second find starts after the first newline and
  // so stops at the one ending the title, which keeps the atom lines whole.
  const std::string path =
      write("header.xyz", text.substr(0, first_line) + std::string(1 << 20, 'h') +
                              text.substr(text.find('\n', first_line)));
  expect_success(rotconst({path}), water_line);
}

TEST_F(CliFiles, LongPathAndLongLines) {
  const std::string nested = dir_ + "/" + std::string(100, 'd');
  ASSERT_EQ(mkdir(nested.c_str(), 0700), 0);
  const std::string path = nested + "/" + std::string(120, 'w') + ".xyz";
  std::ofstream(path) << "3\n"
                      << std::string(500, 't') << "\nO 0 0 0.118941" << std::string(200, ' ')
                      << "\nH 0 0.755981 -0.475764\nH 0 -0.755981 -0.475764\n";
  expect_success(rotconst({path}), water_line);
}

TEST(Cli, EveryElementAndIsotope) {
  // B = K / (mu r^2) with AME2020 masses gives 317.566071 and 317.085468 GHz;
  // the lines agree to the 1e-7 relative of those six-decimal masses.
  expect_success(rotconst({std::string(EXAMPLES) + "/hcl.xyz"}),
                 "         inf  317.566061  317.566061\n");
  expect_success(rotconst({std::string(EXAMPLES) + "/h37cl.xyz"}),
                 "         inf  317.085459  317.085459\n");
}

TEST_F(CliFiles, IsotopeSymbolsGiveTheSameLines) {
  // Each call overwrites pair.xyz with the same two positions, so a difference between two results
  // comes from the symbols alone.
  const auto line_of = [&](const std::string& a, const std::string& b) {
    const std::string text = "2\n\n" + a + " 0 0 0\n" + b + " 0.3 0.4 1.1\n";
    const Outcome run = rotconst({write("pair.xyz", text)});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  EXPECT_EQ(line_of("D", "O"), line_of("2H", "16O"));
  EXPECT_EQ(line_of("T", "C"), line_of("3H", "12C1"));
  // The equalities above would also hold if isotopes were ignored; this one would not.
  EXPECT_NE(line_of("T", "C"), line_of("D", "C"));
}

TEST_F(CliFiles, MessagesShowTheWholePathEscaped) {
  // A path of more than 250 characters is never cut short.
  std::string nested = dir_;
  // Each turn adds 61 characters and creates one level, since mkdir does not create parents. Names
  // of 60 keep each component short while the whole path grows past 250.
  while (nested.size() <= 250) {
    nested += "/" + std::string(60, 'd');
    ASSERT_EQ(mkdir(nested.c_str(), 0700), 0);
  }
  const std::string bad = nested + "/bad.xyz";
  std::ofstream(bad) << "1\n\nQ 0 0 0\n";
  const Outcome run = rotconst({bad});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, StartsWith("rotconst: " + bad + ":3: unknown element"));
  expect_failure(rotconst({nested, "3"}), 1, "cannot read '" + nested + "': Is a directory");

  // Control bytes in a path are escaped, so the message stays one line and
  // sends nothing to the terminal.
  const std::string odd = write("a\nb\x1b[31m.xyz", "1\n\nQ 0 0 0\n");
  // The newline (byte 10) is shown as \x0a and the escape byte (27) as \x1b, while the printable
  // [31m after it stays as it is.
  const std::string shown = dir_ + "/a\\x0ab\\x1b[31m.xyz";
  EXPECT_THAT(rotconst({odd}).err, StartsWith("rotconst: " + shown + ":3: unknown element"));
  // The added x names a file that does not exist, so the message for a failed open is checked for
  // escaping as well.
  expect_failure(rotconst({odd + "x"}), 1,
                 "cannot open '" + shown + "x': No such file or directory");
}

TEST(Cli, WriteFailureIsAnError) {
  // On Linux, writes to /dev/full fail with "No space left on device", which gives a full disk
  // without needing one.
  const Outcome run = rotconst({water}, "/dev/full");
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "rotconst: cannot write the result: No space left on device\n");
}

}  // namespace
