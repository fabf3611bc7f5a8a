#include "platform/fonts/TGlyphFont.h"
#include <gtest/gtest.h>
TEST(GlyphFont, Placeholder) {}
