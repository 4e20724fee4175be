// SDL2's clipboard on a real video driver: text goes in and comes back as the same 16-bit units.

#include <gtest/gtest.h>

#include "platform/window/clipboard.h"
#include "platform/window/sdl_smoke.h"

namespace morvath::plat {
namespace {

TEST(SdlClipboard, TextRoundTripsAndClears) {
    testing::useSmokeVideoDriver();
    const auto clipboard = makeSdlClipboard();
    const std::u16string invitation = u"AbCd+/09" + std::u16string(80, u'x');
    ASSERT_TRUE(clipboard->writeText(invitation)) << testing::videoStartFailure();
    ClipboardText read = clipboard->readText();
    EXPECT_FALSE(read.busy);
    EXPECT_EQ(read.text, invitation);

    ASSERT_TRUE(clipboard->writeText(u"Zo\u00EB \U0001F600"));
    EXPECT_EQ(clipboard->readText().text, u"Zo\u00EB \U0001F600") << "beyond ASCII the units survive UTF-8";

    ASSERT_TRUE(clipboard->clear());
    read = clipboard->readText();
    EXPECT_FALSE(read.busy);
    EXPECT_FALSE(read.text.has_value() && !read.text->empty()) << "no text is left";
}

}  // namespace
}  // namespace morvath::plat
