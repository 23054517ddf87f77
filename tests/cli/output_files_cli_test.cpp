// The files of --spcat and --plot end to end: refused before the list when
// they cannot be written, made under the umask, renamed into place whole or
// not at all, and SPCAT's fields as SPCAT and SPFIT need them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_rotconst.h"

namespace {

const std::string water = std::string(EXAMPLES) + "/water.xyz";

// The names in a directory.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) {
    fields.push_back(field);
  }
  return fields;
}

// Reads what a descriptor gives until its end.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// Runs rotconst under the umask `mask` and, when given, a limit of `bytes`
// on the size of the files it writes (as `ulimit -f` sets), with stdout and
// stderr through pipes, which no such limit bounds.
Outcome rotconst_limited(const std::vector<std::string>& args, mode_t mask,
                         std::optional<rlim_t> bytes = std::nullopt) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "cannot make a pipe";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    umask(mask);
    const rlimit limit{bytes.value_or(RLIM_INFINITY), bytes.value_or(RLIM_INFINITY)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) {
      _exit(127);
    }
    close(out[0]);
    close(err[0]);
    exec_rotconst(args);
  }
  close(out[1]);
  close(err[1]);
  Outcome run;
  // Its stdout first, to its end: its stderr is a line or two, which the
  // pipe holds meanwhile.
  run.out = drain(out[0]);
  run.err = drain(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

class OutputFiles : public ScratchTest {};

// What can fail without the list fails before its first line: a name that
// is a directory or in none (exit 2), spin weights SPCAT cannot take and a
// directory that cannot be written (exit 1). No file is left.
TEST_F(OutputFiles, OutputRefusedBeforeTheList) {
  const std::string d1 = dir_ + "/d1";
  ASSERT_EQ(mkdir(d1.c_str(), 0755), 0);
  const std::string ch3f =
      write("ch3f.xyz",
            "5\nCH3F\nC 0 0 0\nF 0 0 1.383\nH 1.028 0 -0.363\nH -0.514 0.890274 -0.363\n"
            "H -0.514 -0.890274 -0.363\n");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--spcat", d1 + "/", water},
       2,
       "--spcat needs a file name, not a directory, '" + d1 + "/'"},
      {{"--spcat", d1, water}, 2, "--spcat needs a file name, not a directory, '" + d1 + "'"},
      {{"--plot", d1, water}, 2, "--plot needs a file name, not a directory, '" + d1 + "'"},
      {{"--plot", dir_ + "/none/p.svg", water},
       2,
       "--plot needs a directory that exists, '" + dir_ + "/none/p.svg'"},
      {{"--jmax", "4", "--spcat", dir_ + "/ch3f", ch3f},
       1,
       "SPCAT's option line cannot give these spin weights, which no single C2 axis decides (a "
       "three-fold top, or a molecule of several C2 axes): no files are written"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--spectrum"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_failure(rotconst(args), c.status, c.message);
  }
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"ch3f.xyz", "d1"}));
  EXPECT_TRUE(entries(d1).empty());
}

TEST_F(OutputFiles, UnwritableDirectoryRefusedBeforeTheList) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root writes in a directory without write permission";
  }
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  expect_failure(rotconst({"--spectrum", "--spcat", dir_ + "/w", water}), 1,
                 "cannot write '" + dir_ + "/w.par': Permission denied");
  expect_failure(rotconst({"--spectrum", "--plot", dir_ + "/w.svg", water}), 1,
                 "cannot write '" + dir_ + "/w.svg': Permission denied");
  chmod(dir_.c_str(), 0700);
  EXPECT_TRUE(entries(dir_).empty());
}

// The files take the mode open(..., 0666) gives under the umask, as a
// Unix tool's do, not mkstemp's 0600; no temporary is left beside them.
TEST_F(OutputFiles, FilesTakeTheUmasksMode) {
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}}) {
    const Outcome run = rotconst_limited(
        {"--spectrum", "--spcat", dir_ + "/w", "--plot", dir_ + "/w.svg", water}, mask);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entries(dir_), (std::set<std::string>{"w.par", "w.var", "w.int", "w.svg"}));
    for (const std::string& name : entries(dir_)) {
      struct stat info {};
      ASSERT_EQ(stat((dir_ + "/" + name).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, mode) << name << " under umask " << mask;
    }
  }
}

// Past a file-size limit the write fails with EFBIG (no SIGXFSZ kills the
// program): exit 1, one line, and neither the file nor its temporary. The
// picture fails after the list, which stays written.
TEST_F(OutputFiles, FileSizeLimitFailsCleanly) {
  const std::string list = rotconst({"--spectrum", "--dipole", "0,1,0", water}).out;
  const struct {
    std::string option;
    std::string path;
    std::string failed;  // the file whose write fails
    std::string out;
  } cases[] = {
      {"--plot", dir_ + "/big.svg", dir_ + "/big.svg", list},
      {"--spcat", dir_ + "/w", dir_ + "/w.par", list},
  };
  // `ulimit -f 1`: 1024 bytes, less than the picture; 100, less than a .par.
  const rlim_t limits[] = {1024, 100};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& c = cases[k];
    const Outcome run = rotconst_limited(
        {"--spectrum", "--dipole", "0,1,0", c.option, c.path, water}, 022, limits[k]);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "rotconst: cannot write '" + c.failed + "': File too large\n");
    EXPECT_TRUE(entries(dir_).empty()) << c.option;
  }
}

// SPCAT's files read back: .par's second line lets SPFIT fit (1000 lines,
// 10 iterations, lines kept up to 1e9 uncertainties off); .int's STR0 is
// the list's cut to every digit, with STR1 five decades below it at FQLIM
// and FQLIM 1e7 GHz, or --range's top; the weights and Q divided as the
// catalog's GUP is.
TEST_F(OutputFiles, SpcatFieldsReadBack) {
  const std::string cl2co = write("cl2co.xyz",
                                  "4\nphosgene\nC 0 0 0\nO 0 0 1.176\nCl 0 1.442481 -0.976633\n"
                                  "Cl 0 -1.442481 -0.976633\n");
  const struct {
    std::vector<std::string> args;
    double fqlim;         // GHz
    std::string weights;  // WTPL WTMN
    double divisor;
  } cases[] = {
      {{water}, 1e7, "1 3", 1},
      {{"--range", "0:1000000", water}, 1000, "1 3", 1},
      // GUP 10 (2J + 1), 3610 from J = 180 on, does not fit: weights 6 and
      // 10 divided by 2.
      {{"--jmax", "182", "--range", "0:1000", cl2co}, 1, "3 5", 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--spectrum", "--spcat", dir_ + "/m"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = rotconst(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> par = lines_of(slurp(dir_ + "/m.par"));
    ASSERT_GE(par.size(), 3u);
    const std::vector<std::string> control = fields_of(par[1]);
    ASSERT_EQ(control.size(), 8u);
    // NPAR NLINE NITR NXPAR THRESH ERRTST FRAC CAL, written exactly.
    EXPECT_EQ(std::stoi(control[0]), 3);
    const std::vector<double> expected = {3, 1000, 10, 0, 0, 1e9, 1, 1};
    for (std::size_t i = 1; i < 8; ++i) {
      EXPECT_EQ(std::stod(control[i]), expected[i]) << i;
    }
    const std::vector<std::string> option = fields_of(par[2]);
    ASSERT_GE(option.size(), 9u);
    EXPECT_EQ(option[7] + " " + option[8], c.weights);
    const std::vector<std::string> in = fields_of(lines_of(slurp(dir_ + "/m.int"))[1]);
    ASSERT_EQ(in.size(), 9u);
    // FLAGS TAG QROT FBGN FEND STR0 STR1 FQLIM TEMP.
    double strongest = -INFINITY;
    for (const std::string& line : lines_of(run.out)) {
      strongest = std::max(strongest, std::stod(line.substr(21, 8)));
    }
    const double str0 = std::stod(in[5]);
    const double str1 = std::stod(in[6]);
    const double fqlim = std::stod(in[7]);
    // The catalog's LGINT is rounded to 0.0001: the strongest within 5e-5.
    EXPECT_NEAR(str0, strongest - 10, 5e-5 + 1e-12);
    EXPECT_GT(in[5].size() - in[5].find('.') - 1, 4u) << "STR0 to every digit: " << in[5];
    EXPECT_EQ(fqlim, c.fqlim);
    // Both written to every digit, so as computed, to a rounding or two.
    EXPECT_NEAR(str1, str0 - 2 * std::log10(fqlim / 300) - 5, 1e-12);
    // QROT is Q divided; --partition's first line is Q at 300 K to 1e-6.
    const std::vector<std::string> partition =
        fields_of(lines_of(rotconst({"--partition", c.args.back()}).out)[0]);
    EXPECT_NEAR(std::stod(in[2]) * c.divisor, std::stod(partition[1]), 2e-6 * c.divisor);
  }
}

}  // namespace
