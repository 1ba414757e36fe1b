/*
 * Runs a table of launch texts through the static LaunchParams and compares the three stored
 * strings with the expected ones, each row starting from a reset. A text yields values when it has
 * two or three '&'-separated parts in their fixed places; texts of one or four parts leave the
 * fields as they were, which the pair of calls after the table checks. Because the state is
 * static, the test resets it again at its end.
 */
#include <gtest/gtest.h>

#include "app/base/LaunchParams.h"

namespace {

struct Case {
    const char* msg;
    const char* channel;
    const char* versioncode;
    const char* version;
};

TEST(LaunchParams, SetParamsTable) {
    const Case cases[] = {
        {"app_channel=huawei&versioncode=21", "huawei", "21", ""},
        {"app_channel=huawei&versioncode=21&app_version=2.1.0", "huawei", "21", "2.1.0"},
        {"app_channel=huawei", "", "", ""},                             // one part
        {"app_channel=a&versioncode=1&app_version=2&x=3", "", "", ""},  // four parts
        {"versioncode=21&app_channel=huawei", "", "", ""},              // parts in the wrong place
        {"", "", "", ""},
        {"app_channel=app_channel=x&versioncode=5", "x", "5", ""},  // every occurrence removed
        {"xapp_channel=y&versioncode=", "xy", "", ""},
        {"app_channel=c&versioncode=7&version=9", "c", "7", ""},  // third part not recognised
        {"&", "", "", ""},                                        // two empty parts
    };
    for (const auto& c : cases) {
        LaunchParams::Reset();
        LaunchParams::setParams(c.msg);
        EXPECT_EQ(LaunchParams::app_channel, c.channel) << c.msg;
        EXPECT_EQ(LaunchParams::versioncode, c.versioncode) << c.msg;
        EXPECT_EQ(LaunchParams::app_version, c.version) << c.msg;
        // Set even by texts that give no values, such as the empty one: it tells that a text came,
        // not that it was usable.
        EXPECT_TRUE(LaunchParams::paramsReceived) << c.msg;
    }
    // A malformed text leaves earlier values as they were.
    LaunchParams::Reset();
    LaunchParams::setParams("app_channel=a&versioncode=1");
    LaunchParams::setParams("garbage");
    EXPECT_EQ(LaunchParams::app_channel, "a");
    EXPECT_EQ(LaunchParams::versioncode, "1");
    LaunchParams::Reset();
}

}  // namespace
