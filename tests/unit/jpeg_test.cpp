#include "jpeg/jpeg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace nivra {
namespace {

TEST(DecodeJpeg, DecodesTheBannerAndRefusesGarbage)
{
    std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/resources/banner.jpg", std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    auto picture = DecodeJpeg(data.str());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 394);
    EXPECT_EQ(picture->height, 113);
    EXPECT_EQ(picture->rgb.size(), 394u * 113u * 3u);
    EXPECT_GT(picture->rgb[0], 240);  // white at the corner

    EXPECT_FALSE(DecodeJpeg(""));
    EXPECT_FALSE(DecodeJpeg("not a picture at all"));
    EXPECT_FALSE(DecodeJpeg(data.str().substr(0, 200)));
}

}  // namespace
}  // namespace nivra
