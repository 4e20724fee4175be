/*
 * Checks the FORM container reader by building small files in memory and comparing the resulting
 * map of identifiers to chunk data, or the error text. Tests that need a path in the message, or a
 * real file, go through readFormChunks and a temporary folder, while the others hand bytes
 * straight to parseFormChunks.
 */
#include "core/form_chunks.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/form_builder.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::FormBuilder;
using testing::errorOf;

TEST(ReadFormChunks, SplitsChunksByIdentifier) {
    fixtures::TempRoot root;
    // The explicit length of 4 keeps the identifier whole, since a plain literal would end at its
    // zero byte and leave just "A".
    const auto path = root.write("x.map", FormBuilder()
                                              .chunk("MAP0", {1, 2, 3})
                                              .chunk("EMPT", {})
                                              .chunk(std::string("A\0B\xFF", 4), {9})
                                              .chunk("MAP0", {4, 5})
                                              .build());
    const FormChunks chunks = readFormChunks(path);
    // Four chunks give three entries because MAP0 occurs twice.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks.at("MAP0"), (Bytes{4, 5})) << "the later chunk of an identifier wins";
    EXPECT_TRUE(chunks.at("EMPT").empty());
    EXPECT_EQ(chunks.at(std::string("A\0B\xFF", 4)), (Bytes{9}));
    EXPECT_EQ(chunks.begin()->first, std::string("A\0B\xFF", 4)) << "byte-wise identifier order";
}

// Identifier bytes compare as unsigned: 0x80 and above sort after every ASCII identifier.
TEST(ReadFormChunks, IdentifiersIterateInUnsignedByteOrder) {
    // The literals are split after \x80 and \x7F because a hex escape takes in as many hex digits
    // as follow, and A, B and C are hex digits.
    const Bytes file = FormBuilder()
                           .chunk(std::string("\xFF\0\0\1", 4), {1})
                           .chunk("ZZZZ", {2})
                           .chunk(std::string("\x80" "ABC", 4), {3})
                           .chunk(std::string("\0AAA", 4), {4})
                           .chunk("\x7F" "AAA", {5})
                           .build();
    std::vector<std::uint8_t> order;
    for (const auto& [id, data] : parseFormChunks(file, "f")) order.push_back(data.at(0));
    // The first bytes run 0x00, 0x5A, 0x7F, 0x80, 0xFF. Compared as signed values, 0x80 and 0xFF
    // would come first and give 3, 1, 4, 2, 5.
    EXPECT_EQ(order, (std::vector<std::uint8_t>{4, 2, 5, 3, 1}));
}

TEST(ReadFormChunks, EdgesOfTheContainer) {
    struct Case {
        const char* name;
        Bytes file;
        std::string error;  // empty: accepted
        std::size_t chunks;
    } cases[] = {
        {"header only", FormBuilder().build(), "", 0},
        {"odd last chunk without pad", FormBuilder().chunk("ODD1", {7, 7, 7}, false).build(), "", 1},
        {"trailing bytes shorter than a chunk header", FormBuilder().chunk("AAAA", {1, 2}).trailing({1, 2, 3, 4, 5, 6, 7}).build(), "", 1},
        {"chunk one byte past the end", FormBuilder().rawChunk("AAAA", 3, {1, 2}).build(), "Truncated FORM chunk", 0},
        {"length with the top bit set", FormBuilder().rawChunk("AAAA", 0x80000000u, {1, 2}).build(), "Truncated FORM chunk", 0},
        {"length near 2^32", FormBuilder().rawChunk("AAAA", 0xFFFFFFF8u, {1, 2}).build(), "Truncated FORM chunk", 0},
    };
    // The oversized lengths guard the bounds check against wrapping: 0xFFFFFFF8 plus an 8-byte
    // chunk header is 0 in 32 bits, which would seem to fit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error.empty()) {
            EXPECT_EQ(parseFormChunks(c.file, "f").size(), c.chunks);
        } else {
            EXPECT_EQ(errorOf([&] { parseFormChunks(c.file, "f"); }), c.error);
        }
    }
}

TEST(ReadFormChunks, MissingHeaderNamesThePath) {
    fixtures::TempRoot root;
    Bytes eleven = FormBuilder().build();
    // The header takes 12 bytes, so dropping one from an otherwise empty container leaves it just
    // too short.
    eleven.pop_back();
    Bytes wrongMagic = FormBuilder().build();
    wrongMagic[0] = 'X';
    for (const auto& [name, bytes] : {std::pair{"eleven.map", eleven}, std::pair{"magic.map", wrongMagic},
                                      std::pair{"empty.map", Bytes{}}}) {
        const auto path = root.write(name, bytes);
        EXPECT_EQ(errorOf([&] { readFormChunks(path); }), "Missing FORM header: " + path.string());
    }
    const auto missing = root.path() / "gone.map";
    // A file that does not exist fails while being read, before the header check, and so gives a
    // different message from the empty file above.
    EXPECT_EQ(errorOf([&] { readFormChunks(missing); }), "Missing asset: " + missing.string());
}

}  // namespace
}  // namespace morvath
