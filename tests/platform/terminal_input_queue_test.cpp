#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_input.h"

namespace wayplan {
namespace {

// The terminal's bytes through a pipe: what the back end's input sorts them into.
class TerminalInputQueue : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    device_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }
  // Sends the bytes and sorts what came, the mouse on or off.
  void receive(const std::string& bytes, bool mouseOn = true) {
    if (!device_) device_ = std::make_unique<TerminalDevice>(fds_[0], -1);
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_FALSE(input.receive(*device_, 1000, 50)) << "no suspend key on a pipe";
    input.sort(50, mouseOn, [this](const TerminalReply& reply) { replies.push_back(reply); });
  }
  std::string keys() {
    std::string typed;
    while (input.keyWaiting()) typed += static_cast<char>(input.nextKey().code);
    return typed;
  }

  TerminalInput input;
  std::vector<TerminalReply> replies;

 private:
  int fds_[2] = {-1, -1};
  std::unique_ptr<TerminalDevice> device_;
};

TEST_F(TerminalInputQueue, KeysInOrderRepliesToWhoAskedMouseWhileOn) {
  receive("ab\x1b[?62;22c\x1b[<35;11;6Mc");
  EXPECT_EQ(keys(), "abc");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].kind, TerminalReply::Kind::primaryAttributes);
  EXPECT_EQ(input.mouseReports().size(), 1u);
  receive("\x1b[<35;12;6M", false);
  EXPECT_EQ(input.mouseReports().size(), 1u) << "a report while the mouse is off is dropped";
}

// Ctrl-C empties the keys typed ahead and is handed back once; keys after it queue again.
TEST_F(TerminalInputQueue, CtrlCEmptiesTheKeysAndIsTakenOnce) {
  receive("xy\x03z");
  EXPECT_TRUE(input.breakWaiting());
  EXPECT_TRUE(input.takeBreak());
  EXPECT_FALSE(input.takeBreak());
  EXPECT_EQ(keys(), "z");
}

// At most 64 keys wait; the ones typed beyond are dropped, the first ones kept.
TEST_F(TerminalInputQueue, AFullKeyBufferDropsWhatComesAfter) {
  receive(std::string(64, 'k') + "LOST");
  EXPECT_EQ(keys(), std::string(64, 'k'));
}

}  // namespace
}  // namespace wayplan
