/*
 * Checks the reading of one molecule from XYZ text, through parse() for memory and read() for
 * files, along with the parsing of atom counts. Both helpers fill the same Geometry, so the tests
 * on files and on a pipe can take the result of parse() on the same text as their reference.
 * Faults are compared by their full message, with the input's name, line and quoted text, so a
 * change of wording in the reader has to be made here too. The last test compares coordinates with
 * std::from_chars bit by bit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "geometry.h"
#include "rotor/rotor.h"
#include "scratch_dir.h"

namespace {

using namespace std::string_view_literals;
using namespace std::string_literals;
using test_xyz::Geometry;
using test_xyz::parse;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Within this namespace the name hides the POSIX read() that unistd.h declares. A natoms other
// than count_from_file overrides the file's count line.
Geometry read(const std::string& path, std::int32_t natoms = rotor::count_from_file) {
  Geometry g;
  rotor::read_xyz(path, g.symbols, g.masses, g.coords, natoms, 3);
  return g;
}

TEST(ParseXyz, ReadsSymbolsMassesAndCoordinates) {
  const Geometry g =
      parse("3\nwater\nO 0 0 0.118941\nH 0 0.755981 -0.475764\nH 0 -0.755981 -0.475764\n");
  EXPECT_EQ(std::string(g.symbols.begin(), g.symbols.end()), "OHH");
  EXPECT_EQ(g.masses, (std::vector<double>{15.99491461956, 1.00782503207, 1.00782503207}));
  EXPECT_EQ(g.coords,
            (std::vector<double>{0, 0, 0.118941, 0, 0.755981, -0.475764, 0, -0.755981, -0.475764}));
}

// Each atom line below must read as a carbon at (1.5e-3, -0.25, 2).
TEST(ParseXyz, AcceptsTheLayoutsOtherProgramsWrite) {
  const char* lines[] = {
      "C 1.5e-3 -0.25 2",
      "   C    0.0015   -0.25   2.0   ",    // blanks before, between and after
      "C 1.5E-03 -.25 +2",                  // Fortran-style exponent, leading '+'
      "C1 1.5e-3 -0.25 2",                  // atom labels: the leading letters count
      "C 1.5e-3 -0.25 2 extra fields 7 8",  // fields after the coordinates are ignored
      "C 1.5e-3 -0.25 2\r",                 // CRLF line end
  };
  // The comparisons are exact, so 1.5e-3, 0.0015 and 1.5E-03 must all convert to the same double.
  for (const char* line : lines) {
    const Geometry g = parse(std::string("1\ntitle\n") + line + "\n");
    EXPECT_EQ(g.symbols, std::vector<char>{'C'}) << line;
    EXPECT_EQ(g.masses, std::vector<double>{12.0}) << line;
    EXPECT_EQ(g.coords, (std::vector<double>{1.5e-3, -0.25, 2.0})) << line;
  }
  // The 12 follows the letter and is therefore a label: the mass stays that of ordinary hydrogen.
  // The empty title still takes up its line.
  EXPECT_EQ(parse("1\n\nH12 0 0 1").masses, std::vector<double>{1.00782503207})
      << "no newline after the last line";
  EXPECT_EQ(parse("1\r\n\r\nD 0 0 1\r\n").masses, std::vector<double>{2.0141017778});
}

TEST(ParseXyz, GivenCountReadsOnlyThatManyAtomLines) {
  // The first line is ignored and nothing after the second atom is parsed.
  const Geometry g = parse("not a count\ntitle\nH 0 0 0\nH 0 0 1\nCl junk\n", 2);
  EXPECT_EQ(g.symbols.size(), 2u);
  EXPECT_EQ(g.coords.size(), 6u);
  // The same holds when the count of 1 comes from the text itself.
  EXPECT_EQ(parse("1\ntitle\nN 0 0 0\nCl junk\n").symbols, std::vector<char>{'N'});
}

TEST(ParseXyz, LinesOfAnyLength) {
  const std::string header(5000, 'x');
  const std::string padding(3000, ' ');
  // The title, the gaps between fields and the ignored tail each run to thousands of characters,
  // and the last line has no newline.
  const Geometry g = parse("1\n" + header + "\nS" + padding + "1" + padding + "2 3 " + header);
  EXPECT_EQ(g.coords, (std::vector<double>{1, 2, 3}));
}

struct BadInput {
  // A std::string rather than a pointer, because two cases hold a NUL byte, which the s suffix on
  // their literals keeps.
  std::string text;
  // 0 takes the count from the text; any other value leaves the first line unchecked, as in the
  // case that starts with x.
  std::int32_t natoms;
  std::string message;
};

TEST(ParseXyz, RejectsBadInputWithItsLineAndText) {
  const BadInput cases[] = {
      {"", 0, "mol.xyz:1: file is empty"},
      {"", 3, "mol.xyz:1: file is empty"},
      {"abc\nt\nH 0 0 0\n", 0,
       "mol.xyz:1: atom count must be an integer from 1 to 2147483647, 'abc'"},
      {"0\nt\n", 0, "mol.xyz:1: atom count must be an integer from 1 to 2147483647, '0'"},
      {"3 atoms\nt\n", 0,
       "mol.xyz:1: atom count must be an integer from 1 to 2147483647, '3 atoms'"},
      {"2\nt\nH 0 0 0\n", 0, "mol.xyz:4: expected 2 atoms, found 1"},
      {"2\n", 0, "mol.xyz:2: expected 2 atoms, found 0"},
      {"x\nt\nH 0 0 0\n", 2147483647, "mol.xyz:4: expected 2147483647 atoms, found 1"},
      {"1\nt\nC 0 0\n", 0, "mol.xyz:3: atom line needs a symbol and 3 coordinates, 'C 0 0'"},
      {"1\nt\nC 0 0 \n", 0, "mol.xyz:3: atom line needs a symbol and 3 coordinates, 'C 0 0 '"},
      {"1\nt\n\n", 0, "mol.xyz:3: atom line needs a symbol and 3 coordinates, ''"},
      {"1\nt\nC\t0\t0\t0\n", 0, "mol.xyz:3: tabs do not separate fields, 'C\\t0\\t0\\t0'"},
      // A tab in a label would shift the columns unseen; trailing fields may hold tabs.
      {"1\nt\nC\t1 0 0 0\n", 0, "mol.xyz:3: tabs do not separate fields, 'C\\t1 0 0 0'"},
      {"1\nt\n8 0 0 0.1\n", 0, "mol.xyz:3: an element symbol, not an atomic number, '8'"},
      {"\xef\xbb\xbf"
       "1\nt\nC 0 0 0\n",
       0, "mol.xyz:1: a UTF-8 byte-order mark starts the file, '\\xef\\xbb\\xbf1'"},
      {"1\x00\nt\n"s, 0, "mol.xyz:1: NUL or control byte in a count line, '1\\x00'"},
      {"1\nt\nC 0 0 0 \x01\n", 0,
       "mol.xyz:3: NUL or control byte in an atom line, 'C 0 0 0 \\x01'"},
      {"1\nt\nC 0 0 " + std::string(70000, '1') + "\n", 0,
       "mol.xyz:3: field too long, over 64 KiB, '" + std::string(60, '1') + "...'"},
      {"1\nt\nC 0 1.5D-03 0\n", 0,
       "mol.xyz:3: coordinate is not a finite decimal number, '1.5D-03'"},
      {"1\nt\nC 0 0 abc\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, 'abc'"},
      {"1\nt\nC 12abc 0 0\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, '12abc'"},
      {"1\nt\nC nan 0 0\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, 'nan'"},
      {"1\nt\nC 0 -inf 0\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, '-inf'"},
      {"1\nt\nC 1,5 0 0\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, '1,5'"},
      {"1\nt\nC 0x1p3 0 0\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, '0x1p3'"},
      {"1\nt\nC +-1 0 0\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, '+-1'"},
      {"1\nt\nC 1e999 0 0\n", 0, "mol.xyz:3: coordinate is not a finite decimal number, '1e999'"},
      {"1\nt\nC 2e100 0 0\n", 0, "mol.xyz:3: coordinate is beyond 1e100 in magnitude, '2e100'"},
      {"1\nt\nC 0 0\0 0\n"s, 0, "mol.xyz:3: NUL or control byte in an atom line, 'C 0 0\\x00 0'"},
  };
  for (const BadInput& c : cases) {
    EXPECT_THAT([&] { parse(c.text, c.natoms); }, ThrowsMessage<rotor::Error>(StrEq(c.message)))
        << "input: " << c.text;
  }
}

TEST(ParseXyz, ReadsEveryElementAndIsotope) {
  const Geometry g =
      parse("6\nt\nCl 0 0 0\nBr12 0 0 1\n13C1 0 0 2\n37Cl 0 0 3\nD 0 0 4\nHg 0 0 5\n");
  // symbols keeps one letter an atom, so Cl, Br and Hg become C, B and H. Chlorine and carbon can
  // then be told apart only by their masses.
  EXPECT_EQ(std::string(g.symbols.begin(), g.symbols.end()), "CBCCDH");
  EXPECT_EQ(g.masses, (std::vector<double>{rotor::nuclide_mass(17, 35), rotor::nuclide_mass(35, 79),
                                           rotor::nuclide_mass(6, 13), rotor::nuclide_mass(17, 37),
                                           rotor::atom_mass('D'), rotor::nuclide_mass(80, 202)}));
}

TEST(ParseXyz, BadSymbolsAreRejectedWithTheirMessage) {
  const std::string unknown =
      "unknown element, a symbol is an element written as in the periodic table (C, Cl), D or T, "
      "with an optional mass number before it (13C) and label after it (C1)";
  // The message depends on the form of the field: 13 is digits alone, 13-C has digits with no
  // letter after them, and 99C is well formed but names no nuclide.
  const struct {
    const char* field;
    std::string message;
  } cases[] = {
      {"Xx", unknown},
      {"CL", unknown},
      {"cl", unknown},
      {"Q", unknown},
      {"h", unknown},
      {"-1", unknown},
      {"99C", "no such nuclide"},
      {"1C", "no such nuclide"},
      {"13", "an element symbol, not an atomic number"},
      {"13-C", "mass number without an element"},
      {"2D", "mass number before D or T, which name an isotope already"},
  };
  for (const auto& c : cases) {
    const std::string message = "mol.xyz:4: " + c.message + ", '" + c.field + "'";
    EXPECT_THAT([&] { parse(std::string("2\n\nH 0 0 0\n") + c.field + " 0 0 1\n"); },
                ThrowsMessage<rotor::Error>(StrEq(message)));
  }
}

TEST(ParseAtomCount, WholeDecimalIntegerFromOne) {
  EXPECT_EQ(rotor::parse_atom_count("3"), 3);
  // Blanks and tabs around the number are allowed, though a tab between the fields of an atom line
  // is an error.
  EXPECT_EQ(rotor::parse_atom_count(" \t12 "), 12);
  EXPECT_EQ(rotor::parse_atom_count("007"), 7);
  EXPECT_EQ(rotor::parse_atom_count("2147483647"), 2147483647);
  // 2147483648 is one more than a 32-bit count can hold and must be refused, not wrapped to a
  // negative number. A leading sign is refused even when it is a plus.
  for (const char* bad : {"", " ", "0", "-3", "+3", "3x", "abc", "2147483648", "1.0", "3 4"}) {
    EXPECT_EQ(rotor::parse_atom_count(bad), std::nullopt) << "'" << bad << "'";
  }
}

// Groups the tests that need real files; write() and dir_ come from ScratchTest.
class ReadXyzFile : public ScratchTest {};

// Many atoms with distinct coordinates, so lines straddle the reader's blocks.
std::string many_atoms(int natoms) {
  std::string text = std::to_string(natoms) + "\n";
  // A title of 3 MiB, so that it spans several of the reader's 1 MiB blocks before the first atom.
  text.append(3 << 20, '#');
  text += "\n";
  for (int k = 0; k < natoms; ++k) {
    text += "CNOHDFS"[k % 7];
    text += ' ';
    // Atom 1000 reads 1000.25 -23.5e-1 3000, since 1000 % 977 is 23.
    text += std::to_string(k) + ".25 -" + std::to_string(k % 977) + ".5e-1 " +
            std::to_string(k * 3) + "\n";
  }
  return text;
}

TEST_F(ReadXyzFile, ReadsInBlocksExactlyAsFromMemory) {
  const std::string text = many_atoms(120000);
  const Geometry from_file = read(write("big.xyz", text));
  const Geometry from_memory = parse(text);
  EXPECT_EQ(from_file.symbols, from_memory.symbols);
  EXPECT_EQ(from_file.masses, from_memory.masses);
  EXPECT_EQ(from_file.coords, from_memory.coords);
  // Stops the test here if atoms are missing, since the next line indexes the last one.
  ASSERT_EQ(from_file.coords.size(), 3u * 120000);
  // Checked against the text itself, atom 119999 having x = 119999.25, because the two readings
  // could agree and both be wrong.
  EXPECT_EQ(from_file.coords[3 * 119999], 119999.25);
}

TEST_F(ReadXyzFile, LinesLongerThanTheReadBlock) {
  // The count line and an atom line each longer than the 1 MiB block, so the
  // buffer has to grow to hold them.
  const std::string text = std::string(2 << 20, ' ') + "2\ntitle\nH 0 0 -0.37" +
                           std::string(3 << 20, ' ') + "9 9 9\nH 0 0 0.37\n";
  const Geometry g = read(write("long.xyz", text));
  // The 9 9 9 beyond the 3 MiB of blanks are trailing fields and must not become coordinates.
  EXPECT_EQ(g.coords, (std::vector<double>{0, 0, -0.37, 0, 0, 0.37}));
}

TEST_F(ReadXyzFile, ReadsFromAPipe) {
  // A pipe has no size to bound the arrays by, so they grow as atoms arrive.
  const std::string path = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const std::string text = many_atoms(100000);
  // The writer needs its own thread: opening a FIFO for writing waits until a reader opens it too,
  // so doing both in turn on one thread would hang.
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << text; });
  const Geometry g = read(path);
  // The thread uses path and text by reference and must be joined before they, and the thread
  // object, go out of scope.
  writer.join();
  EXPECT_EQ(g.coords, parse(text).coords);
  EXPECT_EQ(g.symbols.size(), 100000u);
}

TEST_F(ReadXyzFile, ReportsFilesThatCannotBeRead) {
  const std::string missing = dir_ + "/missing.xyz";
  EXPECT_THAT([&] { read(missing); },
              ThrowsMessage<rotor::Error>(
                  StrEq("cannot open '" + missing + "': No such file or directory")));
  // A directory can be opened but not read, so the message says read where the missing file's says
  // open.
  EXPECT_THAT([&] { read(dir_, 3); },
              ThrowsMessage<rotor::Error>(StrEq("cannot read '" + dir_ + "': Is a directory")));
  // The file opens and gives no bytes, which is the same fault as empty text, under the path's
  // name.
  EXPECT_THAT([&] { read("/dev/null", 3); },
              ThrowsMessage<rotor::Error>(StrEq("/dev/null:1: file is empty")));
}

}  // namespace

namespace {

// The reader's own conversion of plain decimals must give exactly the bits
// from_chars gives, which is correctly rounded.
TEST(ParseXyz, CoordinatesHaveTheBitsOfFromChars) {
  // A fixed seed and plain remainders, rather than a standard distribution, give the same fields
  // on every run and with every library.
  std::mt19937_64 rng(7);
  // Edge cases of conversion: 9007199254740992 is 2^53, and the integer after it has no double of
  // its own and must be rounded. The 20-digit number is too large for a signed 64-bit integer, the
  // one with e-320 is subnormal, and the one with e99 lies just under the limit of 1e100.
  std::vector<std::string> fields = {"9007199254740992",
                                     "9007199254740993",
                                     "-0.0",
                                     "0.1",
                                     "0.0000000000000000000001",
                                     "1234567890123456789",
                                     "12345678901234567890",
                                     "4.9406564584124654e-320",
                                     "9.9999999999999999e99",
                                     "00000000000000000000001.5"};
  for (int k = 0; k < 20000; ++k) {
    std::string field = rng() % 2 ? "-" : "";
    const int whole = static_cast<int>(rng() % 20) + 1;
    // With 1 to 20 digits before the point and 0 to 25 after it, many fields have more digits than
    // a 64-bit integer can hold.
    const int decimals = static_cast<int>(rng() % 26);
    for (int d = 0; d < whole; ++d) {
      field += static_cast<char>('0' + rng() % 10);
    }
    if (decimals > 0) {
      field += '.';
      for (int d = 0; d < decimals; ++d) {
        field += static_cast<char>('0' + rng() % 10);
      }
    }
    if (rng() % 8 == 0) {
      field += 'e';
      // The exponent runs from -20 to 19, so the largest value stays below 1e39 and no field is
      // refused for its magnitude.
      field += std::to_string(static_cast<int>(rng() % 40) - 20);
    }
    fields.push_back(field);
  }
  std::string text = std::to_string(fields.size()) + "\n\n";
  for (const std::string& field : fields) {
    // The field is put both first and last among the coordinates, so it is converted once before a
    // blank and once before the line end.
    text += "C " + field + " 0 " + field + "\n";
  }
  const std::vector<double> coords = parse(text).coords;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    double expected = 0.0;
    // No field starts with a plus sign, which the reader accepts but from_chars does not.
    std::from_chars(fields[k].data(), fields[k].data() + fields[k].size(), expected);
    // Bits are compared because == would take -0.0 and 0.0 for equal and miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(coords[3 * k]), std::bit_cast<std::uint64_t>(expected))
        << fields[k];
    EXPECT_EQ(std::bit_cast<std::uint64_t>(coords[3 * k + 2]),
              std::bit_cast<std::uint64_t>(expected))
        << fields[k];
  }
}

}  // namespace
