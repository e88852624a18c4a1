// The test digest against the FIPS 180-2 appendix B examples, including the two-block and the
// million-byte message, so block boundaries and length padding are covered.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/sha256.h"

namespace {

struct DigestCase {
    std::string message;
    const char* hex;
};

TEST(Sha256, MatchesPublishedVectors) {
    const DigestCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(Sha256::HexOf(c.message), c.hex);
    }
}

// Feeding the bytes in uneven pieces must give the digest of the whole (Python's hashlib on 1000 'q').
TEST(Sha256, PiecewiseUpdateGivesTheWholeDigest) {
    const std::string message(1000, 'q');
    for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 999u}) {
        Sha256 hash;
        for (std::size_t pos = 0; pos < message.size(); pos += piece) {
            hash.Update(message.data() + pos, std::min(piece, message.size() - pos));
        }
        EXPECT_EQ(hash.FinishHex(), "2e6bba1f3cf48fe45fa1c56e25b47fb622dde50eba1e17e0a72464e32bf4ab41")
            << "piece " << piece;
    }
}

}  // namespace
