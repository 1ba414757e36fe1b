// Every test of this program has its log scanned for the test account's phone number, SMS code,
// name and address: whatever a test logs in, shows or sends, none of them may reach a log line.
// A leak fails the program's run (the environment's tear-down), naming the test and the line.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Log.h"

namespace {

std::unique_ptr<engine::LogCapture>& Capture() {
    static std::unique_ptr<engine::LogCapture> c;
    return c;
}

std::vector<std::string>& Leaks() {
    static std::vector<std::string> leaks;
    return leaks;
}

// Scans and empties the capture after each test, so that a leak is put down to its test and the
// capture stays small over a whole run of the program.
class Scanner : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        if (Capture()) Capture()->Clear();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (!Capture()) return;
        for (const auto& line : Capture()->lines())
            for (const char* secret : apptest::account::kSecrets)
                if (line.text.find(secret) != std::string::npos)
                    Leaks().push_back(std::string(test.test_suite_name()) + "." + test.name() + ": " +
                                      line.text);
        Capture()->Clear();
    }
};

class SecretLogScan : public ::testing::Environment {
    void SetUp() override {
        Capture() = std::make_unique<engine::LogCapture>();
        ::testing::UnitTest::GetInstance()->listeners().Append(new Scanner);
    }
    void TearDown() override {
        for (const auto& leak : Leaks()) ADD_FAILURE() << "an account secret reached the log in " << leak;
        Capture().reset();
    }
};

[[maybe_unused]] const auto* const kScan = ::testing::AddGlobalTestEnvironment(new SecretLogScan);

}  // namespace
