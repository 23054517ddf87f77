// End-to-end runs of the rotconst program: stdout, stderr and exit status.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_rotconst.h"
#include "scratch_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the rotconst program on argument lists, files and piped text, and compares what it prints
// and returns with exact expected text. Inputs come from the fixture and example directories, from
// files the tests write to a scratch directory, or from large_geometry when they must be big. Most
// good runs are held to water_line, so many different routes to the same molecule must give
// identical bytes. Status 2 stands for a wrong command line, and 1 for input that cannot be read
// or a result that cannot be written. The tests share only constant strings and may run in any
// order.
const std::string fixtures = FIXTURES;
const std::string water = std::string(EXAMPLES) + "/water.xyz";

// The water line, as printed. The constants agree with the rescaled Gaussian 16
// values 798.278337, 438.723236, 283.122724 GHz to the 5e-7 relative that its
// six-decimal geometry allows.
const std::string water_line = "  798.278561  438.723079  283.122687\n";

// Different ways to name the same three atoms must all print the same bytes. The count may have
// blanks around it, and operands after it are ignored.
TEST(Cli, PrintsTheConstantsOfAGeometry) {
  expect_success(rotconst({water}), water_line);
  expect_success(rotconst({water, "3"}), water_line);
  expect_success(rotconst({water, " 3 ", "ignored", "arguments"}), water_line);
  expect_success(rotconst({fixtures + "/labels_crlf.xyz"}), water_line);
  // Only the counted atoms are read; what follows them is never parsed.
  expect_success(rotconst({fixtures + "/truncated.xyz", "3"}), water_line);
  // Without NATOMS the file's own count line decides where reading stops, so lines after the
  // counted atoms do no harm here either.
  expect_success(rotconst({fixtures + "/water_then_junk.xyz"}), water_line);
}

TEST(Cli, FewerAtomsThanTheFileHolds) {
  // The first two atoms of water: a linear O-H pair, so A is inf.
  const Outcome run = rotconst({water, "2"});
  // Two atoms have no moment of inertia about the line through them, so A is infinite. That is a
  // result, not an error, hence status 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, StartsWith("         inf"));
}

// 10029337.213860 takes 15 characters where a field normally takes 12, so padding alone would no
// longer keep the numbers apart.
TEST(Cli, WideConstantsStaySeparateFields) {
  // H2 with a 0.01 A bond: B = K / (2 m_H (0.005 A)^2) = 10029337.21386 GHz.
  const Outcome run = rotconst({fixtures + "/wide.xyz"});
  expect_success(run, "         inf 10029337.213860 10029337.213860\n");
  std::istringstream fields(run.out);
  // Splits at blanks as a script would; the empty braces are the end-of-stream iterator. Fields
  // run together would give fewer than three pieces.
  std::vector<std::string> split{std::istream_iterator<std::string>(fields), {}};
  EXPECT_EQ(split.size(), 3u);
}

TEST(Cli, UsageHelpAndVersion) {
  const Outcome bare = rotconst({});
  // A bare call is an error, so its usage text goes to stderr with status 2. When help is asked
  // for, the same text goes to stdout with status 0, and comparing help.out with bare.err keeps
  // the two from drifting apart.
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_THAT(bare.err, StartsWith("usage: rotconst [OPTION]... FILE [NATOMS]\n"));
  EXPECT_THAT(bare.err, HasSubstr("so those before a bad frame stay\n"));
  for (const char* flag : {"-h", "--help"}) {
    const Outcome help = rotconst({flag});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, bare.err);
    EXPECT_EQ(help.err, "");
  }
  expect_success(rotconst({"--version"}), "rotconst 1.0.0\n");
}

TEST(Cli, BadOptionsAreUsageErrors) {
  // Each message ends with the offending word as the program understood it. In -ax the -a is
  // accepted and only -x is reported; in -j-1 the rest of the word is the value, -1. --sp is
  // refused because --spectrum and --spin-weights both begin with it. After FILE, -3 is read as an
  // atom count, while -u is reported as a misplaced option.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-x", water}, "unknown option, '-x'"},
      {{"-ax", water}, "unknown option, '-x'"},
      {{"--bogus", water}, "unknown option, '--bogus'"},
      {{"--all-frames=yes", water}, "option takes no argument, '--all-frames=yes'"},
      {{"-u"}, "option needs an argument, '-u'"},
      {{"--unit"}, "option needs an argument, '--unit'"},
      {{"-u", "kHz", water}, "unit must be GHz, MHz or cm-1, 'kHz'"},
      {{"--unit=", water}, "unit must be GHz, MHz or cm-1, ''"},
      {{"--unit=cm", water}, "unit must be GHz, MHz or cm-1, 'cm'"},
      {{"-j", "x", water}, "thread count must be an integer from 0 to 1024, 'x'"},
      {{"-j-1", water}, "thread count must be an integer from 0 to 1024, '-1'"},
      {{"--threads=1025", water}, "thread count must be an integer from 0 to 1024, '1025'"},
      {{"--threads=", water}, "thread count must be an integer from 0 to 1024, ''"},
      {{"--threads"}, "option needs an argument, '--threads'"},
      // A long option may be shortened to a prefix no other one shares.
      {{"--uni=kHz", water}, "unit must be GHz, MHz or cm-1, 'kHz'"},
      {{"--ax=1", water}, "option takes no argument, '--ax=1'"},
      {{"--sp", water}, "unknown option, '--sp'"},
      // An option after the operands would be dropped unseen.
      {{water, "3", "-u", "MHz"}, "options go before FILE, '-u'"},
      {{water, "-u", "MHz"}, "options go before FILE, '-u'"},
      {{water, "3", "x", "--report"}, "options go before FILE, '--report'"},
      {{water, "-3"}, "atom count must be an integer from 1 to 2147483647, '-3'"},
  };
  for (const auto& c : cases) {
    expect_failure(rotconst(c.args), 2, c.message);
  }
  // What follows NATOMS is ignored, unless it looks like an option; a lone
  // "-" is an operand.
  expect_success(rotconst({water, "3", "x", "-"}), water_line);
  // A bare -- ends the options, and the word after it is FILE, whether or not other options came
  // first.
  expect_success(rotconst({"--", water}), water_line);
  expect_success(rotconst({"-a", "--", water}), water_line);
}

// The fields of a result line.
std::vector<double> fields_of(const std::string& line) {
  // Reads by blanks rather than by column, so it also splits lines whose fields are wider than
  // usual. std::stod throws on a field that is no number, which fails the test.
  std::istringstream in(line);
  std::vector<double> values;
  for (std::string field; in >> field;) {
    values.push_back(field == "inf" ? std::numeric_limits<double>::infinity() : std::stod(field));
  }
  return values;
}

TEST(Cli, UnitsScaleTheGhzLine) {
  const std::string hf = std::string(EXAMPLES) + "/hf.xyz";
  for (const std::string& file : {water, hf}) {
    const std::vector<double> ghz = fields_of(rotconst({file}).out);
    // The flags cover the short and long forms, with the value apart, joined or after an equals
    // sign, and unit names in either case. Dividing GHz by 29.9792458, the speed of light in cm
    // per ns, gives cm-1.
    const struct {
      std::vector<std::string> flags;
      double per_ghz;
      double printed;  // half the last printed digit
    } cases[] = {
        {{"-u", "MHz"}, 1000.0, 5e-7},
        {{"--unit", "mhz"}, 1000.0, 5e-7},
        {{"--unit=CM-1"}, 1 / 29.9792458, 5e-7},
        {{"-ughz"}, 1.0, 0.0},
    };
    for (const auto& c : cases) {
      std::vector<std::string> args = c.flags;
      args.push_back(file);
      const Outcome run = rotconst(args);
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<double> scaled = fields_of(run.out);
      ASSERT_EQ(scaled.size(), 3u) << run.out;
      for (int k = 0; k < 3; ++k) {
        // A linear molecule's A is inf in every unit, so there is nothing to scale.
        if (std::isinf(ghz[k])) {
          EXPECT_TRUE(std::isinf(scaled[k])) << run.out;
        } else {
          // Each printed GHz field is off by up to 5e-7 from the constant.
          EXPECT_NEAR(scaled[k], ghz[k] * c.per_ghz, 5e-7 * c.per_ghz + c.printed) << run.out;
        }
      }
    }
  }
  // A field wider than twelve columns keeps its blank.
  expect_success(rotconst({"-u", "MHz", water}), "798278.561299 438723.079254 283122.687177\n");
}

TEST(Cli, StandardInputIsDash) {
  const std::string text = slurp(water);
  expect_success(rotconst_piped({"-"}, text), water_line);
  // Joining the text to itself makes two frames only if the file ends in a newline; otherwise the
  // second count would run into the last coordinate.
  expect_success(rotconst_piped({"-a", "-", "3"}, text + text), water_line + water_line);
  expect_failure(rotconst_piped({"-"}, "1\n\nQ 0 0 0\n"), 1,
                 "<stdin>:3: unknown element, a symbol is an element written as in the periodic "
                 "table (C, Cl), D or T, with an optional mass number before it (13C) and label "
                 "after it (C1), 'Q'");
}

TEST(Cli, AllFramesGivesTheLineOfEachFrame) {
  // Each frame's line is the line it gives alone; the trailing blank lines
  // of the file end it.
  const std::string ensemble = fixtures + "/ensemble.xyz";
  const Outcome run = rotconst({"-a", ensemble});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = slurp(ensemble);
  std::string one_by_one;
  std::size_t start = 0;
  // These counts must match the fixture's frames, which must follow each other without blank
  // lines. A frame takes its atoms plus a count and a title line, so the cuts are 5, 4 and 6 lines
  // long.
  for (const int natoms : {3, 2, 4}) {
    std::size_t end = start;
    for (int line = 0; line < natoms + 2; ++line) {
      // Steps past one newline at a time, so end finishes on the first byte of the next frame.
      end = text.find('\n', end) + 1;
    }
    const ScratchDir scratch;
    one_by_one += rotconst({scratch.write("frame.xyz", text.substr(start, end - start))}).out;
    start = end;
  }
  expect_success(run, one_by_one);
  // The comparison above sets the program against itself, and would pass if both runs were wrong
  // in the same way. This ties the first frame to a known result.
  EXPECT_EQ(run.out.substr(0, water_line.size()), water_line);
  // Without --all-frames, only the first frame is read.
  expect_success(rotconst({ensemble}), water_line);
}

TEST(Cli, AllFramesErrorsComeAfterTheEarlierLines) {
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string message;
  } cases[] = {
      {{"-a", fixtures + "/ensemble_bad_middle.xyz"},
       water_line,
       fixtures + "/ensemble_bad_middle.xyz:9: coordinate is not a finite decimal number, 'zero'"},
      {{"-a", fixtures + "/ensemble_truncated.xyz"},
       water_line,
       fixtures + "/ensemble_truncated.xyz:10: expected 3 atoms, found 2"},
      {{"-a", fixtures + "/ensemble_wrong_counts.xyz"},
       "",
       fixtures + "/ensemble_wrong_counts.xyz:6: unknown element, a symbol is an element written "
                  "as in the periodic table (C, Cl), D or T, with an optional mass number before "
                  "it (13C) and label after it (C1), 'not'"},
  };
  for (const auto& c : cases) {
    const Outcome run = rotconst(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "rotconst: " + c.message + "\n");
  }
  // With NATOMS the count lines are not read, wrong as they are.
  expect_success(rotconst({"-a", fixtures + "/ensemble_wrong_counts.xyz", "3"}),
                 water_line + water_line);
}

TEST(Cli, BadAtomCountArgumentIsAUsageError) {
  // The whole word must be a plain decimal integer in range: trailing letters and exponents are
  // refused, and 2147483648 is one more than the largest 32-bit count.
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
       fixtures + "/tabs.xyz:3: tabs do not separate fields, 'F\\t0\\t0\\t-0.045413571099'"},
  };
  for (const Case& c : cases) {
    expect_failure(rotconst(c.args), 1, c.message);
  }
}

class CliFiles : public ScratchTest {};

TEST_F(CliFiles, EmptyAndBinaryFiles) {
  const std::string empty = write("empty.xyz", "");
  expect_failure(rotconst({empty}), 1, empty + ":1: file is empty");
  // The length is passed because a string built from the bare literal would end at the embedded
  // NUL.
  const std::string nul = write("nul.xyz", std::string("3\ntitle\nO 0 0\0 0.1\n", 20));
  expect_failure(rotconst({nul}), 1,
                 nul + ":3: NUL or control byte in an atom line, 'O 0 0\\x00 0.1'");
  // The literal is in two parts because a hex escape takes in all hex digits that follow, and the
  // E would become part of \x7f. The first byte already fails the count, yet the message shows the
  // line up to its newline, with unprintable bytes escaped.
  const std::string junk = write("junk.xyz", std::string("\x7f"
                                                         "ELF\x02\x01\0\0\n\xff\xfe",
                                                         11));
  expect_failure(rotconst({junk}), 1,
                 junk + ":1: NUL or control byte in a count line, '\\x7fELF\\x02\\x01\\x00\\x00'");
}

TEST_F(CliFiles, UnreadableFile) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads files without read permission";
  }
  const std::string path = write("secret.xyz", slurp(water));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  expect_failure(rotconst({path}), 1, "cannot open '" + path + "': Permission denied");
}

TEST_F(CliFiles, HugeHeaderLineIsSkipped) {
  const std::string text = slurp(water);
  const std::size_t first_line = text.find('\n') + 1;
  // Keeps the count line, puts 1,048,576 characters in place of the title, and goes on from the
  // title's own newline, so the atom lines stay unchanged.
  const std::string path =
      write("header.xyz", text.substr(0, first_line) + std::string(1 << 20, 'h') +
                              text.substr(text.find('\n', first_line)));
  expect_success(rotconst({path}), water_line);
}

TEST_F(CliFiles, LongPathAndLongLines) {
  const std::string nested = dir_ + "/" + std::string(100, 'd');
  ASSERT_EQ(mkdir(nested.c_str(), 0700), 0);
  const std::string path = nested + "/" + std::string(120, 'w') + ".xyz";
  // A 500-character title and 200 blanks after a coordinate must change nothing: the atoms are
  // water's, so the line is too.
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
  // The heavier chlorine raises the reduced mass, which lowers B by about 0.15 %, so the two files
  // cannot pass with the same mass.
  expect_success(rotconst({std::string(EXAMPLES) + "/h37cl.xyz"}),
                 "         inf  317.085459  317.085459\n");
}

TEST_F(CliFiles, IsotopeSymbolsGiveTheSameLines) {
  // Gives the printed line of a pair at a fixed distance, so that only the masses can change it.
  // Each call overwrites pair.xyz, which is fine because the program has finished before the next
  // call.
  const auto line_of = [&](const std::string& a, const std::string& b) {
    const std::string text = "2\n\n" + a + " 0 0 0\n" + b + " 0.3 0.4 1.1\n";
    const Outcome run = rotconst({write("pair.xyz", text)});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  EXPECT_EQ(line_of("D", "O"), line_of("2H", "16O"));
  EXPECT_EQ(line_of("T", "C"), line_of("3H", "12C1"));
  // Without this, the equalities above would also hold if the program ignored isotopes.
  EXPECT_NE(line_of("T", "C"), line_of("D", "C"));
}

TEST_F(CliFiles, MessagesShowTheWholePathEscaped) {
  // A path of more than 250 characters is never cut short.
  std::string nested = dir_;
  // mkdir makes one level at a time, and a single name may not exceed 255 bytes on common file
  // systems, so the length is built up from 60-character directories.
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
  // The newline shows as \x0a, followed by the b of the name, and the escape byte as \x1b; the
  // printable [31m stays as it is.
  const std::string shown = dir_ + "/a\\x0ab\\x1b[31m.xyz";
  EXPECT_THAT(rotconst({odd}).err, StartsWith("rotconst: " + shown + ":3: unknown element"));
  expect_failure(rotconst({odd + "x"}), 1,
                 "cannot open '" + shown + "x': No such file or directory");
}

// A file larger than the 8 MiB window of four threads: a frame of 250,000
// atoms in a box small enough that its constants show in MHz, or 5,000
// frames of 50.
std::string large_geometry(bool frames, const std::string& bad_line = "") {
  // The fixed seed gives the same text for the same arguments, so runs can be compared and a
  // failure repeats.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
  const char* const symbols[] = {"H", "C", "O", "Cl", "13C"};
  std::string text;
  const int nframes = frames ? 5000 : 1;
  const int natoms = frames ? 50 : 250000;
  for (int f = 0; f < nframes; ++f) {
    text += std::to_string(natoms) + "\nframe\n";
    for (int k = 0; k < natoms; ++k) {
      char line[100];
      // The longest line, 13C with three negative coordinates, has 40 characters, well within the
      // buffer.
      std::snprintf(line, sizeof line, "%s %.8f %.8f %.8f\n", symbols[rng() % 5], coordinate(rng),
                    coordinate(rng), coordinate(rng));
      // The index counts atoms over the whole file. Atom 200000 is the first atom of frame 4000,
      // counting from 0, when frames hold 50, and lies four fifths of the way through the single
      // large frame.
      text += (f * natoms + k == 200000 && !bad_line.empty()) ? bad_line + "\n" : line;
    }
  }
  return text;
}

TEST_F(CliFiles, ThreadsGiveTheLinesOfOneThread) {
  for (const bool frames : {false, true}) {
    const std::string path = write("large.xyz", large_geometry(frames));
    const std::vector<std::string> flags =
        frames ? std::vector<std::string>{"-a"} : std::vector<std::string>{"-u", "MHz"};
    const auto run = [&](const std::string& threads) {
      std::vector<std::string> args = flags;
      if (!threads.empty()) {
        args.insert(args.end(), {"-j", threads});
      }
      args.push_back(path);
      return rotconst(args);
    };
    const Outcome one = run("1");
    ASSERT_EQ(one.status, 0) << one.err;
    // A line is three fields of 12 columns and a newline, 37 bytes. The size shows that every
    // frame was printed and that no field grew wider, before this output becomes the reference for
    // the other thread counts.
    EXPECT_EQ(one.out.size(), frames ? 5000u * 37u : 37u) << one.out.substr(0, 80);
    expect_success(run("4"), one.out);
    expect_success(run(""), one.out);  // a file under 32 MiB: one thread
    expect_success(run("0"), one.out);
  }
}

TEST_F(CliFiles, ThreadsReportTheErrorOfOneThread) {
  for (const bool frames : {false, true}) {
    const std::string path = write("bad.xyz", large_geometry(frames, "Xx 0 0 0"));
    const std::vector<std::string> flags =
        frames ? std::vector<std::string>{"-a"} : std::vector<std::string>{};
    std::vector<std::string> one = flags, four = flags;
    one.insert(one.end(), {"-j1", path});
    four.insert(four.end(), {"-j4", path});
    const Outcome a = rotconst(one);
    const Outcome b = rotconst(four);
    EXPECT_EQ(a.status, 1);
    EXPECT_THAT(a.err, StartsWith("rotconst: " + path + (frames ? ":208003: " : ":200003: ")));
    EXPECT_EQ(b.status, 1);
    // Threads may reach the bad line in any order, but the message must be the one that reading
    // from the start gives.
    EXPECT_EQ(b.err, a.err);
    EXPECT_EQ(b.out, a.out) << "the lines of the frames before the bad one, and only those";
    EXPECT_EQ(a.out.size(), frames ? 4000u * 37u : 0u);
  }
}

TEST(Cli, WriteFailureIsAnError) {
  // /dev/full can be opened, but every write to it fails for lack of space. The program must
  // notice this and exit by itself with status 1, not report success or die of a signal.
  const Outcome run = rotconst({water}, "/dev/full");
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "rotconst: cannot write the result: No space left on device\n");
}

}  // namespace
