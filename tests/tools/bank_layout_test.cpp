// Byte-level tests of the files tavril-bank writes. Every offset below is worked out by hand from
// the record tables: a VLE header is 10 words, HE/CPE 14, GLE 20, LLE 12; the word stream's word w
// is at byte 2*(w-1) of the record's first 512 bytes; reals go to odd words.
#include "tools/bank_support.h"

namespace banktest {
namespace {

// Checks one system record, one pointer record and one data block per VLE data set. The two sets
// differ in component count, kind and optional keys, so a shifted field or a wrong default shows
// up in one of them.
TEST(BankLayout, VleSystemPointerAndBlock) {
  ScratchDir dir;
  // build() runs the tool and reports a non-zero status with EXPECT, so the test carries on after
  // a failed build. The readers then see missing files as empty.
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "vle:\n"
                                 "  datasets:\n"
                                 "    - {components: [2, 1], kind: 1, fixed: 303.15, reference: 7,\n"
                                 "       points: [[0.1, 0.3, 100.0], [0.2, 0.5, 150.0]]}\n"
                                 "    - {components: [3, 1, 4], kind: 9, fixed: 760, points: [[0.1, 0.2, 0.3, 0.4, 500, 80]]}\n");
  auto sys = readBytes(bank / "vle.sys");
  // An ASSERT, because the readers below use at(): on a short file they would throw instead of
  // reporting a clear size mismatch.
  ASSERT_EQ(sys.size(), 2u * 96);
  EXPECT_EQ(i64(sys, 0), 2);
  EXPECT_EQ(i64(sys, 8), 1);
  EXPECT_EQ(i64(sys, 16), 2);
  EXPECT_EQ(i64(sys, 24), 7);
  // Exact comparison of doubles works here because the field is 64 bits wide and the literal
  // matches the decimal in the source.
  EXPECT_EQ(f64(sys, 32), 303.15);
  // Component numbers start at byte 40 in source order; [2, 1] is not sorted.
  EXPECT_EQ(i64(sys, 40), 2);
  EXPECT_EQ(i64(sys, 48), 1);
  EXPECT_TRUE(allBytes(sys, 56, 96));
  EXPECT_EQ(i64(sys, 96 + 0), 3);
  EXPECT_EQ(i64(sys, 96 + 8), 9);
  // The source gives no point count for this set; 1 comes from the length of its points list.
  EXPECT_EQ(i64(sys, 96 + 16), 1);
  EXPECT_EQ(f64(sys, 96 + 32), 760.0);
  // Third component number: 96 + 40 + 2 * 8 = 96 + 56.
  EXPECT_EQ(i64(sys, 96 + 56), 4);

  auto ptr = readBytes(bank / "vle.ptr");
  ASSERT_EQ(ptr.size(), 12u * 16);  // records 1-10 and one per data set
  EXPECT_TRUE(allBytes(ptr, 0, 8 * 16));
  EXPECT_EQ(i64(ptr, 8 * 16), 3);  // record 9: N + 1
  EXPECT_TRUE(allBytes(ptr, 8 * 16 + 8, 10 * 16));  // rest of record 9, record 10
  // Data set k has its start word in record 10 + k, so set 1 is at byte 10 * 16.
  EXPECT_EQ(i64(ptr, 10 * 16), 1);
  // First block: 10 header words + 2 points * 3 reals * 2 words = 22 words, so the second starts at 23.
  EXPECT_EQ(i64(ptr, 11 * 16), 23);

  auto dat = readBytes(bank / "vle.dat");
  ASSERT_EQ(dat.size(), 2048u);
  EXPECT_EQ(i64(dat, 0), 2);
  EXPECT_EQ(i64(dat, 8), 1);
  // The point count takes 4 bytes here but 8 in vle.sys. That gives the header its 8 + 8 + 4 = 20
  // bytes, or 10 words.
  EXPECT_EQ(i32(dat, 16), 2);
  // Data values are single precision, so the expected literals need the f suffix: 0.1f widened to
  // double does not equal 0.1.
  EXPECT_EQ(f32(dat, 20), 0.1f);  // word 11
  EXPECT_EQ(f32(dat, 24), 0.3f);
  EXPECT_EQ(f32(dat, 28), 100.0f);
  EXPECT_EQ(f32(dat, 32), 0.2f);
  EXPECT_EQ(f32(dat, 40), 150.0f);
  // Second block at word 23 = byte 44: header to word 32, first real at word 33 = byte 64.
  EXPECT_EQ(i64(dat, 44), 3);
  EXPECT_EQ(i64(dat, 52), 9);
  EXPECT_EQ(i32(dat, 60), 1);
  const float second[] = {0.1f, 0.2f, 0.3f, 0.4f, 500.0f, 80.0f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f32(dat, 64 + 4 * static_cast<std::size_t>(i)), second[i]) << i;
  // The second block ends with word 44 (32 header words plus 6 reals of 2 words), which is byte
  // 88. The rest of the stream area and the bytes from 512 to 2048 stay zero.
  EXPECT_TRUE(allBytes(dat, 88, 2048));
}

// Covers variable-length LLE points. A point has one group of values per bit set in its mask, and
// each group has one value fewer than there are components: mask 3 with two components gives two
// groups of one, mask 5 with three components gives two groups of two.
TEST(BankLayout, LleSystemAndBlockWithOddStarts) {
  ScratchDir dir;
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "lle:\n"
                                 "  datasets:\n"
                                 "    - components: [1, 2]\n"
                                 "      reference: 3\n"
                                 "      pressure: 101.3\n"
                                 "      pointer: 2\n"
                                 "      points:\n"
                                 "        - {mask: 3, t: 25.05, phases: [[98.1], [51.2]]}\n"
                                 "        - {mask: 2, t: 30, phases: [[60]]}\n"
                                 "    - components: [1, 3, 4]\n"
                                 "      nphase: 3\n"
                                 "      points: [{mask: 5, t: -5, phases: [[1, 2], [3, 4]]}]\n");
  auto sys = readBytes(bank / "lle.sys");
  ASSERT_EQ(sys.size(), 2u * 112);
  EXPECT_EQ(i64(sys, 0), 2);    // NC
  EXPECT_EQ(i64(sys, 8), 2);    // points
  EXPECT_EQ(i64(sys, 16), 2);   // phases: masks up to 3 need two
  EXPECT_EQ(i64(sys, 24), 3);   // reference
  EXPECT_EQ(f64(sys, 32), 101.3);
  EXPECT_EQ(i64(sys, 40), 0);
  EXPECT_EQ(i64(sys, 48), 1);
  EXPECT_EQ(i64(sys, 56), 2);
  // Mask 5 has its highest bit in third place, so three phases are expected although the point
  // lists values for two.
  EXPECT_EQ(i64(sys, 112 + 16), 3);
  // Component numbers start at byte 48 in this record, so the third is at 48 + 16 = 64.
  EXPECT_EQ(i64(sys, 112 + 64), 4);

  auto ptr = readBytes(bank / "lle.ptr");
  EXPECT_EQ(i64(ptr, 10 * 16), 2);
  // Block 1 at word 2: 12 header words, point 1 = 4 + 2*2 words, point 2 = 4 + 2 words: words 2..27.
  // The next free word, 28, is even, so block 2 starts at 29.
  EXPECT_EQ(i64(ptr, 11 * 16), 29);

  auto dat = readBytes(bank / "lle.dat");
  // The forced start on an even word puts 8-byte fields at unaligned offsets. The readers assemble
  // values byte by byte, so alignment does not matter to them.
  EXPECT_EQ(i64(dat, 2), 2);     // word 2 = byte 2
  EXPECT_EQ(i64(dat, 10), 2);
  EXPECT_EQ(i64(dat, 18), 2);
  EXPECT_EQ(i16(dat, 26), 3);    // word 14: mask
  EXPECT_EQ(i16(dat, 28), 0);    // pad word
  // The pad word follows the mask at a fixed place in the point, whatever the start of the block.
  // Here the temperature lands on word 16, an even word; in block 2 it lands on word 43.
  EXPECT_EQ(f32(dat, 30), 25.05f);
  EXPECT_EQ(f32(dat, 34), 98.1f);
  EXPECT_EQ(f32(dat, 38), 51.2f);
  // Point 1 takes 4 + 2 * 2 = 8 words from word 14, so point 2 starts at word 22, byte 42.
  EXPECT_EQ(i16(dat, 42), 2);
  EXPECT_EQ(f32(dat, 46), 30.0f);
  EXPECT_EQ(f32(dat, 50), 60.0f);
  // Block 2 at word 29 = byte 56.
  EXPECT_EQ(i64(dat, 56), 3);
  EXPECT_EQ(i64(dat, 64), 1);
  EXPECT_EQ(i64(dat, 72), 3);
  // The 12 header words 29 to 40 put the mask at word 41, byte 80.
  EXPECT_EQ(i16(dat, 80), 5);
  EXPECT_EQ(f32(dat, 84), -5.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f32(dat, 88 + 4 * static_cast<std::size_t>(i)), static_cast<float>(i + 1));
}

// Both databanks have a 14-word header, but the HE block starts on word 1 and the CPE block is
// forced to word 2. The pair shows that the pad word before the first real depends on where the
// block starts.
TEST(BankLayout, HeAndCpeBlocksOnOddAndEvenWords) {
  ScratchDir dir;
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "he:\n"
                                 "  datasets:\n"
                                 "    - {components: [3, 2, 1], temperature: 25, pressure: 760, kind: 4, reference: 9,\n"
                                 "       points: [[0.2, 0.3, 126.4]]}\n"
                                 "cpe:\n"
                                 "  datasets:\n"
                                 "    - {components: [1, 2], temperature: 40, reference: 2, pointer: 2, points: [[0.5, -1.25]]}\n");
  auto sys = readBytes(bank / "he.sys");
  ASSERT_EQ(sys.size(), 128u);
  EXPECT_EQ(i64(sys, 0), 3);
  EXPECT_EQ(i64(sys, 8), 0);
  EXPECT_EQ(i64(sys, 16), 1);
  EXPECT_EQ(i64(sys, 24), 9);
  EXPECT_EQ(f64(sys, 32), 25.0);
  EXPECT_EQ(f64(sys, 40), 760.0);
  EXPECT_EQ(i64(sys, 48), 4);
  // Component numbers start at byte 56 and keep the descending source order.
  EXPECT_EQ(i64(sys, 56), 3);
  EXPECT_EQ(i64(sys, 64), 2);
  EXPECT_EQ(i64(sys, 72), 1);
  EXPECT_TRUE(allBytes(sys, 80, 128));
  auto dat = readBytes(bank / "he.dat");
  EXPECT_EQ(i64(dat, 0), 3);
  EXPECT_EQ(i64(dat, 8), 0);
  EXPECT_EQ(i64(dat, 16), 1);
  // The reference number closes the header as a 4-byte field: 8 + 8 + 8 + 4 = 28 bytes. In he.sys
  // it takes 8 bytes.
  EXPECT_EQ(i32(dat, 24), 9);
  EXPECT_EQ(f32(dat, 28), 0.2f);  // block on word 1: first value at byte 28
  EXPECT_EQ(f32(dat, 32), 0.3f);
  EXPECT_EQ(f32(dat, 36), 126.4f);

  auto cdat = readBytes(bank / "cpe.dat");
  // Record 11 of the pointer file repeats the start word requested in the source.
  EXPECT_EQ(i64(readBytes(bank / "cpe.ptr"), 10 * 16), 2);
  // The block starts at byte 2, so every header field sits 2 bytes later than in the HE block
  // above: 0, 16 and 24 become 2, 18 and 26.
  EXPECT_EQ(i64(cdat, 2), 2);
  EXPECT_EQ(i64(cdat, 18), 1);
  EXPECT_EQ(i32(cdat, 26), 2);
  EXPECT_EQ(i16(cdat, 30), 0);      // pad word: block byte 28
  EXPECT_EQ(f32(cdat, 32), 0.5f);   // block byte 30
  EXPECT_EQ(f32(cdat, 36), -1.25f);
  auto csys = readBytes(bank / "cpe.sys");
  EXPECT_EQ(f64(csys, 32), 40.0);
  // The source gives no pressure for this set, and the field is then zero.
  EXPECT_EQ(f64(csys, 40), 0.0);
}

// The first set has points of three values and the second has points of two, so the stride follows
// the length of the point. The second block also starts on an even word, beyond the end of the
// first.
TEST(BankLayout, GleBlockWithSecondValues) {
  ScratchDir dir;
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "gle:\n"
                                 "  datasets:\n"
                                 "    - {components: [4, 1], kind: 12, quantity: 12, punit: 1, tunit: 2, fixed: 1.0,\n"
                                 "       reference: 5, points: [[274.19, 13.31e-4, 0.9], [298.15, 6.099e-4, 0.8]]}\n"
                                 "    - {components: [4, 1], kind: 31, ngas: 2, pointer: 40, points: [[1.5, 2.5]]}\n");
  auto sys = readBytes(bank / "gle.sys");
  ASSERT_EQ(sys.size(), 2u * 160);
  EXPECT_EQ(i64(sys, 0), 2);
  // Without ngas in the source the field is 1; the second set, with ngas 2, is checked at 160 + 8.
  EXPECT_EQ(i64(sys, 8), 1);
  EXPECT_EQ(i64(sys, 16), 2);
  EXPECT_EQ(i64(sys, 24), 12);
  EXPECT_EQ(i64(sys, 32), 12);
  EXPECT_EQ(i64(sys, 40), 1);
  EXPECT_EQ(i64(sys, 48), 2);
  EXPECT_EQ(i64(sys, 56), 0);
  EXPECT_EQ(f64(sys, 64), 1.0);
  EXPECT_TRUE(allBytes(sys, 72, 96));
  EXPECT_EQ(i64(sys, 96), 5);
  EXPECT_EQ(i64(sys, 104), 4);
  EXPECT_EQ(i64(sys, 112), 1);
  EXPECT_EQ(i64(sys, 160 + 8), 2);
  auto dat = readBytes(bank / "gle.dat");
  // Five 8-byte fields fill the 20 header words, so the values begin at byte 40. The reference
  // number is in the system record and not in this header.
  const std::int64_t header[] = {2, 1, 2, 12, 12};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i64(dat, 8 * static_cast<std::size_t>(i)), header[i]);
  const float values[] = {274.19f, 13.31e-4f, 0.9f, 298.15f, 6.099e-4f, 0.8f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f32(dat, 40 + 4 * static_cast<std::size_t>(i)), values[i]);  // word 21 on
  // Block 2 at word 40 (byte 78): header words 40..59, pad word 60, first value at word 61 = byte 120.
  EXPECT_EQ(i64(dat, 78), 2);
  EXPECT_EQ(i64(dat, 86), 2);
  EXPECT_EQ(i64(dat, 102), 31);
  EXPECT_EQ(f32(dat, 120), 1.5f);
  EXPECT_EQ(f32(dat, 124), 2.5f);
}

// ACT has no data blocks: the values sit in the system records themselves. The pointer file
// therefore holds a first and last record number per first component, which works only if records
// with the same first component are adjacent.
TEST(BankLayout, ActRecordsSortedByFirstComponentWithPointerStretches) {
  ScratchDir dir;
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "act:\n"
                                 "  datasets:\n"
                                 "    - {components: [3, 1], reference: 1, t: 20, gamma: 2.5}\n"
                                 "    - {components: [1, 2], reference: 2, t: 25, gamma: 3.77, code: 4}\n"
                                 "    - {components: [3, 2], reference: 3, t: 30, gamma: 8976}\n"
                                 "    - {components: [1, 4], reference: 4, t: 24.86, gamma: 7.62, extra: 6}\n");
  // The file is absent although TAVRIL.NAM has a line for its name.
  EXPECT_FALSE(fs::exists(bank / "act.dat"));
  auto sys = readBytes(bank / "act.sys");
  ASSERT_EQ(sys.size(), 4u * 80);
  // Order: (1,2), (1,4), (3,1), (3,2): by first component, source order among equals.
  const std::int64_t c1[] = {1, 1, 3, 3}, c2[] = {2, 4, 1, 2}, ref[] = {2, 4, 1, 3};
  for (std::size_t l = 0; l < 4; ++l) {
    EXPECT_EQ(i64(sys, 80 * l + 0), c1[l]) << l;
    EXPECT_EQ(i64(sys, 80 * l + 8), c2[l]) << l;
    EXPECT_EQ(i64(sys, 80 * l + 16), ref[l]) << l;
  }
  // Record 1 comes from the second source entry, the pair (1, 2).
  EXPECT_EQ(f64(sys, 24), 25.0);
  EXPECT_EQ(f64(sys, 32), 3.77);
  EXPECT_EQ(i64(sys, 40), 4);
  EXPECT_EQ(i64(sys, 80 + 48), 6);
  EXPECT_TRUE(allBytes(sys, 56, 80));
  auto ptr = readBytes(bank / "act.ptr");
  ASSERT_EQ(ptr.size(), 14u * 16);  // records 1-10 and one per DDB number 1 to 4
  // Record 9 counts the system records plus one, 4 + 1, and not the component numbers.
  EXPECT_EQ(i64(ptr, 8 * 16), 5);
  EXPECT_EQ(i64(ptr, 10 * 16), 1);  // J = 1: records 1 to 2
  EXPECT_EQ(i64(ptr, 10 * 16 + 8), 2);
  // Component 2 occurs only in second place, so its stretch is empty and both fields are zero. The
  // same holds for component 4 below.
  EXPECT_TRUE(allBytes(ptr, 11 * 16, 12 * 16));  // J = 2: none
  EXPECT_EQ(i64(ptr, 12 * 16), 3);
  EXPECT_EQ(i64(ptr, 12 * 16 + 8), 4);
  EXPECT_TRUE(allBytes(ptr, 13 * 16, 14 * 16));
}

// Covers the files that all databanks share, plus he.ref. The source has gaps on purpose: DDB
// number 2, journal 1 and reference 1 are missing, and each must still get a placeholder so that
// later records stay at the position given by their number.
TEST(BankLayout, CommonFiles) {
  ScratchDir dir;
  fs::path bank = build(dir, "deliberate_faults: true\n"
                        "components:\n"
                        "  - ddb: 1\n"
                        "    alias: WATER\n"
                        "    formula: H2O\n"
                        "    cas: 7732-18-5\n"
                        "    name: WATER\n"
                        "    text1: FIRST TEXT\n"
                        "    mw: 18.015\n"
                        "    tc: 647.14\n"
                        "    pc: 217.5968\n"
                        "    vc: 56\n"
                        "    omega: 0.344\n"
                        "    mup: 1.8\n"
                        "    gmuqr: 0.5\n"
                        "    gmuqq: 0.25\n"
                        "    antoine1: {a: 7.99074, b: 1687.537, c: 230.170, tmin: 0, tmax: 200}\n"
                        "    antoine2: {a: 1, b: 2, c: 3, tmin: -5, tmax: 5}\n"
                        "    property: {mw: 18.015, tc: 647.14, pc: 22048000, vc: 0.056, zc: ~}\n"
                        "  - {ddb: 3, number: -1, alias: ETHYL-ALCOHOL, name: ETHANOL}\n"
                        "pure_count: 2\n"
                        "properties:\n"
                        "  - {name: NITROGEN, tc: 126.2}\n"
                        "journals:\n"
                        "  - {number: 2, name: IND. ENG. CHEM.}\n"
                        "  - {number: 3, name: X, length: 0}\n"
                        "he:\n"
                        "  references:\n"
                        "    - {number: 2, journal: 2, text: \"RIEDER R.M.@ 41 (1949) 2905\"}\n");
  std::string nam = readText(bank / "TAVRIL.NAM");
  // The list is fixed: it names the files of all six databanks, although the source here uses only
  // he. Comparing the whole text pins the order of the lines too.
  EXPECT_EQ(nam,
            "unused\npure.dat\njournal.dat\naux.txt\ncomplist.txt\ndrs.inp\nscratch.tmp\ncmpprop.dat\ntavril.log\n"
            "vle.ref\nvle.ptr\nvle.dat\nvle.sys\nlle.ref\nlle.ptr\nlle.dat\nlle.sys\nhe.ref\nhe.ptr\nhe.dat\nhe.sys\n"
            "act.ref\nact.ptr\nact.dat\nact.sys\ngle.ref\ngle.ptr\ngle.dat\ngle.sys\ncpe.ref\ncpe.ptr\ncpe.dat\ncpe.sys\n");
  // Only the databank the source mentions has files.
  for (const char* f : {"vle.sys", "lle.ptr", "act.sys", "gle.ref", "cpe.dat", "drs.inp", "scratch.tmp", "tavril.log"}) {
    EXPECT_FALSE(fs::exists(bank / f)) << f;
  }
  // A references list alone is enough to get all four files of a databank.
  for (const char* f : {"he.ref", "he.ptr", "he.dat", "he.sys", "aux.txt"}) EXPECT_TRUE(fs::exists(bank / f)) << f;

  // Lines are in order of DDB number, with a blank one for the missing number 2. Fields are padded
  // to fixed widths of 5, 16, 12, 11 and 48, 92 characters before the newline. The leading number
  // is 0 unless the source sets it, as with -1 here.
  EXPECT_EQ(readText(bank / "complist.txt"),
            "    0WATER           H2O         7732-18-5  WATER                                           \n"
            "    0                                                                                       \n"
            "   -1ETHYL-ALCOHOL                          ETHANOL                                         \n");

  auto pure = readBytes(bank / "pure.dat");
  ASSERT_EQ(pure.size(), 3u * 1056);  // count record and DDB numbers 1, 2; 3 is above pure_count
  // The count record holds pure_count + 1.
  EXPECT_EQ(i64(pure, 0), 3);
  // The record length doubles as the offset of DDB number 1, because the count record comes first.
  const std::size_t r = 1056;
  EXPECT_EQ(text(pure, r, 48), "FIRST TEXT" + std::string(38, ' '));
  EXPECT_EQ(text(pure, r + 48, 48), std::string(48, ' '));
  EXPECT_EQ(f64(pure, r + 108), 7.99074);
  EXPECT_EQ(f64(pure, r + 116), 1687.537);
  EXPECT_EQ(f64(pure, r + 124), 230.170);
  // The temperature limits are 8-byte integers, unlike the coefficients before them.
  EXPECT_EQ(i64(pure, r + 132), 0);
  EXPECT_EQ(i64(pure, r + 140), 200);
  EXPECT_EQ(f64(pure, r + 148), 18.015);
  EXPECT_EQ(f64(pure, r + 172), 0.5);
  EXPECT_EQ(f64(pure, r + 180), 0.25);
  EXPECT_EQ(f64(pure, r + 252), 647.14);
  // This is the component's own pc. The different pc in its property block goes to cmpprop.dat,
  // checked further down.
  EXPECT_EQ(f64(pure, r + 260), 217.5968);
  EXPECT_EQ(f64(pure, r + 268), 56.0);
  EXPECT_EQ(f64(pure, r + 276), 0.344);
  EXPECT_EQ(f64(pure, r + 292), 1.0);
  EXPECT_EQ(f64(pure, r + 308), 3.0);
  EXPECT_EQ(i64(pure, r + 316), -5);
  EXPECT_EQ(i64(pure, r + 324), 5);
  EXPECT_EQ(f64(pure, r + 332), 1.8);
  // DDB number 2 has no component: the record of an empty one, blank texts and zero values.
  EXPECT_EQ(text(pure, 2 * r, 108), std::string(108, ' '));
  // Bytes 108 to 340 are the numeric part, 29 fields of 8 bytes, between two stretches of text.
  // Text is blank when empty, numbers are zero.
  EXPECT_TRUE(allBytes(pure, 2 * r + 108, 2 * r + 340));
  EXPECT_EQ(text(pure, 2 * r + 340, 11), std::string(11, ' '));
  EXPECT_TRUE(allBytes(pure, 2 * r + 351, 3 * r));

  std::string journal = readText(bank / "journal.dat");
  // Fixed records of 72 bytes without newlines: nine blank ones, the count record, then journals 1
  // to 3, so journal n is record 10 + n.
  ASSERT_EQ(journal.size(), 13u * 72);
  EXPECT_EQ(journal.substr(0, 9 * 72), std::string(9 * 72, ' '));
  // Highest journal number plus one, 3 + 1, although only two journals are given.
  EXPECT_EQ(journal.substr(9 * 72, 72), "    4" + std::string(67, ' '));
  EXPECT_EQ(journal.substr(10 * 72, 72), " 0" + std::string(70, ' '));
  // The first two characters are the length of the name, 15 here. Journal 3 sets its length to 0
  // explicitly, which overrides the count but keeps the name.
  EXPECT_EQ(journal.substr(11 * 72, 72), "15IND. ENG. CHEM." + std::string(55, ' '));
  EXPECT_EQ(journal.substr(12 * 72, 72), " 0X" + std::string(69, ' '));

  std::string ref = readText(bank / "he.ref");
  ASSERT_EQ(ref.size(), 12u * 76);
  // Same scheme as the journals: highest number plus one, then a record for each number from 1,
  // with 0 in place of the missing one.
  EXPECT_EQ(ref.substr(9 * 76, 76), "    3" + std::string(71, ' '));
  EXPECT_EQ(ref.substr(10 * 76, 76), "  0" + std::string(73, ' '));
  EXPECT_EQ(ref.substr(11 * 76, 76), "  2RIEDER R.M.@ 41 (1949) 2905" + std::string(46, ' '));

  // Component property file: entries WATER (record 2) and NITROGEN (record 9); directory in record 10.
  auto prop = readBytes(bank / "cmpprop.dat");
  ASSERT_EQ(prop.size(), 10u * 3360);
  // Byte offset of 8-byte word w in record rec, both counted from 1. For example word(2, 3) = 3360
  // + 16 = 3376.
  auto word = [&](std::size_t rec, std::size_t w) { return (rec - 1) * 3360 + (w - 1) * 8; };
  // Record 1 points to the directory. Entry e has its values in record 7e - 5 and the directory
  // follows at 7N - 4, so two entries give records 2, 9 and 10.
  EXPECT_EQ(i64(prop, word(1, 11)), 10);
  // Two entries: ETHANOL has no property block and gets none.
  EXPECT_EQ(i64(prop, word(10, 1)), 2);
  // A directory entry takes 11 words, and its name is spread over the first three, four characters
  // in each. Entry 2 therefore starts at word 10 + 11 = 21.
  EXPECT_EQ(text(prop, word(10, 10), 4), "WATE");
  EXPECT_EQ(text(prop, word(10, 11), 4), "R   ");
  EXPECT_EQ(text(prop, word(10, 12), 4), "    ");
  EXPECT_EQ(text(prop, word(10, 21), 4), "NITR");
  EXPECT_EQ(text(prop, word(10, 22), 4), "OGEN");
  EXPECT_EQ(f64(prop, word(2, 3)), 18.015);
  EXPECT_EQ(f64(prop, word(2, 6)), 647.14);
  EXPECT_EQ(f64(prop, word(2, 9)), 22048000.0);
  EXPECT_EQ(f64(prop, word(2, 12)), 0.056);
  // A null in the source gives this marker instead of zero. A property that is not mentioned gives
  // the same marker, as the next two checks show.
  EXPECT_EQ(f64(prop, word(2, 15)), 1.0000000409184788e35);
  EXPECT_EQ(f64(prop, word(2, 81)), 1.0000000409184788e35);
  EXPECT_EQ(f64(prop, word(9, 3)), 1.0000000409184788e35);
  EXPECT_EQ(f64(prop, word(9, 6)), 126.2);
}

// The directory must split in the middle of an entry: entry 19 has its name in one record and its
// other words in the next.
TEST(BankLayout, PropertyDirectoryRunsIntoFurtherRecords) {
  // 20 entries: 220 directory words; record R holds words 10..210 (201 words: entries 1 to 18 and the
  // first three words of entry 19), the stream goes on at word 1 of record R + 1.
  std::string src = "components:\n  - {ddb: 1, alias: A}\nproperties:\n";
  // Each entry gets its own number as mw, so the last check can tell which entry a record belongs
  // to.
  for (int e = 1; e <= 20; ++e) src += "  - {name: P" + std::to_string(e) + ", mw: " + std::to_string(e) + "}\n";
  ScratchDir dir;
  fs::path bank = build(dir, src);
  auto prop = readBytes(bank / "cmpprop.dat");
  auto word = [&](std::size_t rec, std::size_t w) { return (rec - 1) * 3360 + (w - 1) * 8; };
  // 7 * 20 - 4 = 136: the directory follows the values of entry 20 in record 135.
  const std::size_t r = 7 * 20 - 4;
  EXPECT_EQ(i64(prop, word(1, 11)), static_cast<std::int64_t>(r));
  ASSERT_EQ(prop.size(), (r + 1) * 3360);
  EXPECT_EQ(i64(prop, word(r, 1)), 20);
  // Entry 18 starts at word 10 + 187 = 197 and ends at 207, the last one that fits whole.
  EXPECT_EQ(text(prop, word(r, 10 + 11 * 17), 4), "P18 ");
  EXPECT_EQ(text(prop, word(r, 10 + 11 * 18), 4), "P19 ");  // entry 19 starts at word 208
  EXPECT_EQ(text(prop, word(r, 210), 4), "    ");          // its third name word ends record R
  EXPECT_TRUE(allBytes(prop, word(r + 1, 1), word(r + 1, 9)));  // its other eight words
  EXPECT_EQ(text(prop, word(r + 1, 9), 4), "P20 ");        // entry 20: words 9 to 19 of record R + 1
  EXPECT_EQ(f64(prop, word(7 * 20 - 5, 3)), 20.0);
}

// Covers explicit start words, a block split across records, header and system values that
// disagree with the points, and an empty databank. The nonzero tail fill makes it visible which
// bytes belong to the word stream and which do not.
TEST(BankLayout, StorageEdgeCases) {
  ScratchDir dir;
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "vle:\n"
                                 "  tail_fill: 171\n"
                                 "  datasets:\n"
                                 "    - {components: [1, 2], kind: 1, pointer: 256, points: [[0.5, 0.6, 7]]}\n"
                                 "    - {components: [1, 2], kind: 1, pointer: 0, points: [], system: {points: 4}}\n"
                                 "    - {components: [1, 2], kind: 1, pointer: 300, header: {points: 40, nc: 3, kind: 2},\n"
                                 "       system: {nc: 5, kind: 6}, points: [[0.1, 0.2, 3]]}\n"
                                 "    - {components: [1, 2], kind: 1, points: [[0.25, 0.75, 9]]}\n"
                                 "he:\n"
                                 "  count: 1\n"
                                 "  datasets: []\n");
  auto ptr = readBytes(bank / "vle.ptr");
  EXPECT_EQ(i64(ptr, 10 * 16), 256);
  // Start word 0 stands in the pointer file as given; this set has no points and leaves no block
  // among the others.
  EXPECT_EQ(i64(ptr, 11 * 16), 0);
  EXPECT_EQ(i64(ptr, 12 * 16), 300);
  // Block at 300: header 300..309, first real at 311 (pad 310), 3 reals to 316; the next block at 317.
  EXPECT_EQ(i64(ptr, 13 * 16), 317);
  auto dat = readBytes(bank / "vle.dat");
  ASSERT_EQ(dat.size(), 2u * 2048);
  // Skipped words inside the stream are zero; the fill value 171 applies only to the bytes after
  // the first 512 of a record.
  EXPECT_TRUE(allBytes(dat, 0, 510));
  // Word 256 is the last word of record 1 (bytes 510-511); the block goes on in record 2.
  EXPECT_EQ(le(dat, 510, 2), 2u);
  EXPECT_TRUE(allBytes(dat, 512, 2048, 171));
  EXPECT_EQ(le(dat, 2048, 2), 0u);  // words 257..259: rest of the component count
  EXPECT_EQ(i64(dat, 2048 + 6), 1);  // words 260..263: kind
  EXPECT_EQ(i32(dat, 2048 + 14), 1);  // words 264, 265: points
  EXPECT_EQ(f32(dat, 2048 + 20), 0.5f);  // word 267 (odd; 266 is the pad word)
  // Words of record 2: word w is at byte 2048 + 2*(w-257).
  EXPECT_EQ(i64(dat, 2048 + 2 * 43), 3);
  EXPECT_EQ(i64(dat, 2048 + 2 * 47), 2);
  EXPECT_EQ(i32(dat, 2048 + 2 * 51), 40);
  EXPECT_EQ(f32(dat, 2048 + 2 * 54), 0.1f);
  EXPECT_EQ(i64(dat, 2048 + 2 * 60), 2);
  EXPECT_EQ(f32(dat, 2048 + 2 * 70), 0.25f);  // block at 317: header to 326, first real at 327
  EXPECT_TRUE(allBytes(dat, 2048 + 512, 4096, 171));
  auto sys = readBytes(bank / "vle.sys");
  EXPECT_EQ(i64(sys, 96 + 16), 4);
  // The system and header overrides are independent: this record has 5 and 6 where the block has 3
  // and 2. The point count is not overridden here, so it is the real 1 and not the header's 40.
  EXPECT_EQ(i64(sys, 192 + 0), 5);
  EXPECT_EQ(i64(sys, 192 + 8), 6);
  EXPECT_EQ(i64(sys, 192 + 16), 1);

  // A pointer count of 1: an empty databank, with an empty data file.
  auto hptr = readBytes(bank / "he.ptr");
  // The ten leading pointer records exist even when there are no data sets.
  ASSERT_EQ(hptr.size(), 10u * 16);
  EXPECT_EQ(i64(hptr, 8 * 16), 1);
  EXPECT_EQ(fs::file_size(bank / "he.dat"), 0u);
  EXPECT_EQ(fs::file_size(bank / "he.sys"), 0u);
}

// Word 257 is the first of record 2, since a record carries 256 words. Record 1 must still be
// written, filled with zeros, so that record 2 lies at byte 2048.
TEST(BankLayout, BlockAtWord257StartsRecordTwo) {
  ScratchDir dir;
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "gle:\n"
                                 "  datasets:\n"
                                 "    - {components: [1, 2], kind: 11, pointer: 257, points: [[300, 0.5]]}\n");
  auto dat = readBytes(bank / "gle.dat");
  ASSERT_EQ(dat.size(), 2u * 2048);
  EXPECT_TRUE(allBytes(dat, 0, 2048));
  EXPECT_EQ(i64(dat, 2048), 2);
  // 20 header words put the first real on word 277, which is odd, so there is no pad word.
  EXPECT_EQ(f32(dat, 2048 + 40), 300.0f);
  EXPECT_EQ(f32(dat, 2048 + 44), 0.5f);
}

// A plain number in truncate counts records, or lines for complist.txt, while {bytes: n} cuts at
// any byte. Here 500 falls inside the first 1056-byte record of pure.dat.
TEST(BankLayout, FilesCutAfterRecordsOrBytes) {
  ScratchDir dir;
  fs::path bank = build(dir, std::string("deliberate_faults: true\n") + kFourComponents +
                                 "vle:\n"
                                 "  datasets:\n"
                                 "    - {components: [1, 2], kind: 1, points: [[0.5, 0.6, 7]]}\n"
                                 "    - {components: [1, 2], kind: 1, points: [[0.5, 0.6, 7]]}\n"
                                 "truncate: {vle.sys: 1, vle.ptr: 11, pure.dat: {bytes: 500}, complist.txt: 2, vle.dat: 0}\n");
  EXPECT_EQ(fs::file_size(bank / "vle.sys"), 96u);
  // Uncut, the file would have 12 records; the one for the second data set is gone.
  EXPECT_EQ(fs::file_size(bank / "vle.ptr"), 11u * 16);
  EXPECT_EQ(fs::file_size(bank / "pure.dat"), 500u);
  // Cutting to 0 leaves an empty file in place: file_size would throw if it did not exist.
  EXPECT_EQ(fs::file_size(bank / "vle.dat"), 0u);
  // A line is 92 characters and a newline.
  EXPECT_EQ(readText(bank / "complist.txt").size(), 2u * 93);
}

}  // namespace
}  // namespace banktest
