/*
 * Checks how RequestData asks an instrument for bytes, waits for the one matching data set and
 * copies it out, and how SendByte and SendData build theirs. A scripted instrument answers with a
 * set delay or a set fault, while the fake system can slip in other messages. A try lasts 400 ms
 * and is repeated once, so a cycle without an answer takes 800 ms; after that a box may offer
 * another cycle. Waiting moves the fake clock, which is why the times are compared exactly.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/midi/RequestData.h"
#include "core/midi/SysExMessage.h"
#include "tests/support/DataSets.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

using RequestDataTest = ScriptedLinkFixture;

constexpr SynthAddress kSystem = 0x100000;
// The request for 50 bytes at kSystem: after the five header bytes come the address 10 00 00, the
// size 00 00 32 and the checksum. The checksum brings the sum of address and size up to 0x80: 0x10
// + 0x32 = 0x42, and 0x80 - 0x42 = 0x3E.
const Bytes kSystemRequest{0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00,
                           0x00, 0x00, 0x00, 0x32, 0x3E, 0xF7};

TEST_F(RequestDataTest, AnsweredAtOnce) {
    const Bytes data = Pattern(50, 1);
    instrument_.Fill(kSystem, data);
    Bytes destination(50);
    EXPECT_EQ(
        RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::AbortRetryIgnore, false),
        RequestStatus::Done);
    EXPECT_EQ(destination, data);
    // One request and no repeat, since the answer came within the first try.
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{kSystemRequest});
    EXPECT_TRUE(prompter_.Prompts().empty());
    EXPECT_EQ(ports_.in.Waiting(), 0u) << "the answer was taken";
}

TEST_F(RequestDataTest, LateAnswerInTheSecondTry) {
    instrument_.Fill(kSystem, Pattern(50, 2));
    // The first try ends at 400 ms and the request goes out again. At 550 ms the answer to the
    // first request arrives and ends the second try, so two requests are sent but the time is not
    // 400 + 550.
    instrument_.Default().delayMs = 550;
    Bytes destination(50);
    const std::uint32_t start = clock_.Milliseconds();
    EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::RetryCancel, false),
              RequestStatus::Done);
    EXPECT_EQ(destination, Pattern(50, 2));
    EXPECT_EQ(TakeSent().size(), 2u);
    EXPECT_EQ(clock_.Milliseconds() - start, 550u);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

// One row of the timeout table. Each entry in answers closes one box, so a row has as many cycles
// as answers, and all but the last must be Retry.
struct TimeoutCase {
    TimeoutBox box;
    std::vector<PromptButton> answers;
    RequestStatus result;
    PromptButtons buttons;
};

TEST_F(RequestDataTest, UnansweredRequestsAskThenEndAsTheUserSays) {
    // Ignore ends as Cancelled, just as Cancel does; only Abort gives Aborted, which lets a caller
    // tell the two apart.
    const TimeoutCase cases[] = {
        {TimeoutBox::RetryCancel,
         {PromptButton::Cancel},
         RequestStatus::Cancelled,
         PromptButtons::RetryCancel},
        {TimeoutBox::RetryCancel,
         {PromptButton::Retry, PromptButton::Cancel},
         RequestStatus::Cancelled,
         PromptButtons::RetryCancel},
        {TimeoutBox::AbortRetryIgnore,
         {PromptButton::Retry, PromptButton::Abort},
         RequestStatus::Aborted,
         PromptButtons::AbortRetryIgnore},
        {TimeoutBox::AbortRetryIgnore,
         {PromptButton::Ignore},
         RequestStatus::Cancelled,
         PromptButtons::AbortRetryIgnore},
    };
    instrument_.SwitchOff();
    for (const TimeoutCase& c : cases) {
        // The prompter is shared by all rows, and the box count below is for one row.
        prompter_.ClearPrompts();
        for (PromptButton b : c.answers) {
            prompter_.Answer(b);
        }
        Bytes destination(50, 0xAA);
        const std::uint32_t start = clock_.Milliseconds();
        EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), c.box, false), c.result);
        EXPECT_EQ(destination, Bytes(50, 0xAA)) << "untouched on failure";
        const std::size_t cycles = c.answers.size();
        // With the answers Retry and Cancel there are two cycles: 1600 ms, four requests and two
        // boxes.
        EXPECT_EQ(clock_.Milliseconds() - start, 800u * cycles);
        EXPECT_EQ(TakeSent(), std::vector<Bytes>(2 * cycles, kSystemRequest));
        ASSERT_EQ(prompter_.Prompts().size(), cycles);
        for (const Prompt& box : prompter_.Prompts()) {
            EXPECT_EQ(box.text, "Address: 0x100000 Channel: 17");
            EXPECT_EQ(box.caption, "Sysex Request Timeout");
            EXPECT_EQ(box.icon, PromptIcon::Exclamation);
            EXPECT_EQ(box.buttons, c.buttons);
            // Retry is the default under both button sets, although it is not the first button of
            // AbortRetryIgnore.
            EXPECT_EQ(box.defaultButton, PromptButton::Retry);
            EXPECT_EQ(box.owner, nullptr);
        }
    }
}

TEST_F(RequestDataTest, NoBoxGivesUpSilentlyAfter800Ms) {
    // Without a box nobody can ask for another cycle, so the call ends after its two tries. The
    // caller learns of the failure from the result alone.
    instrument_.SwitchOff();
    link_.deviceId = 0x1F;
    Bytes destination(2);
    const std::uint32_t start = clock_.Milliseconds();
    EXPECT_EQ(RequestData(link_, 0x030400, 2, destination.data(), TimeoutBox::None, false),
              RequestStatus::Cancelled);
    EXPECT_EQ(clock_.Milliseconds() - start, 800u);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(RequestDataTest, TimeoutTextShowsTheAddressInLowerCaseAndTheChannel) {
    instrument_.SwitchOff();
    link_.deviceId = 0x1A;
    prompter_.Answer(PromptButton::Cancel);
    Bytes destination(10);
    RequestData(link_, 0x087E00, 10, destination.data(), TimeoutBox::RetryCancel, false);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    // The address is printed without its leading zero, and the channel is the device ID plus one:
    // 0x1A is 26 and shows as 27.
    EXPECT_EQ(prompter_.Prompts()[0].text, "Address: 0x87e00 Channel: 27");
}

TEST_F(RequestDataTest, RawCopiesTheWholeAnswer) {
    const SynthAddress tone2 = 0x040176;
    instrument_.Fill(tone2, Pattern(246, 5));
    // In raw mode the destination needs size + 10 bytes: five of header, three of address, the
    // checksum and F7 around the data. For 246 that is 256, and the four bytes behind it are there
    // to reveal an overrun.
    Bytes destination(256 + 4, 0xEE);
    EXPECT_EQ(RequestData(link_, tone2, 246, destination.data(), TimeoutBox::None, true),
              RequestStatus::Done);
    const Bytes expected = HandDataSet(tone2, Pattern(246, 5));
    ASSERT_EQ(expected.size(), 256u);
    EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 256), expected);
    EXPECT_EQ(Bytes(destination.begin() + 256, destination.end()), Bytes(4, 0xEE));
}

// One request's answer is what came after its RQ1: a data set that was
// already waiting in the buffer, however well it matches, is dropped.
TEST_F(RequestDataTest, WhatWaitsInTheBufferBeforeTheRequestIsDropped) {
    instrument_.Fill(kSystem, Pattern(50, 1));
    instrument_.Default().delayMs = 450; // each answer comes 50 ms into the next try
    Bytes first(50);
    ASSERT_EQ(RequestData(link_, kSystem, 50, first.data(), TimeoutBox::None, false),
              RequestStatus::Done);
    // The first request went out at 0 and again at 400 ms, and its answer came at 450. The answer
    // to the repeat is due at 850, so moving on to 950 leaves it waiting in the queue with the old
    // pattern.
    clock_.Advance(500); // the answer to the repeated first request arrives meanwhile
    ASSERT_EQ(ports_.in.Waiting(), 1u);
    // New contents, so that a stale answer and a fresh one for the same address and size can be
    // told apart.
    instrument_.Fill(kSystem, Pattern(50, 9));
    Bytes second(50);
    ASSERT_EQ(RequestData(link_, kSystem, 50, second.data(), TimeoutBox::None, false),
              RequestStatus::Done);
    EXPECT_EQ(second, Pattern(50, 9)) << "the stale answer was taken";

    instrument_.Default().delayMs = 0;
    midi_.Deliver(HandDataSet(kSystem, Pattern(50, 2))); // nobody asked for it
    Bytes third(50);
    ASSERT_EQ(RequestData(link_, kSystem, 50, third.data(), TimeoutBox::None, false),
              RequestStatus::Done);
    EXPECT_EQ(third, Pattern(50, 9)) << "the unasked data set was taken";
    // Two tries each for the first and second calls, whose answers take 450 ms, and one for the
    // third, which is answered at once.
    EXPECT_EQ(instrument_.Requests().size(), 5u);
}

// Only the whole data set asked for is an answer: exactly size + 10 bytes,
// F7 last, the checksum right. Anything else is no answer: the request
// times out and stores nothing, not even the bytes an older message left in
// the input buffer.
TEST_F(RequestDataTest, AReplyThatIsNotTheWholeDataSetIsNoReply) {
    // The address, size and raw flag go into the request; dataBytes and badChecksum spoil the
    // reply to it.
    struct Case {
        const char* what;
        SynthAddress address;
        int size;
        bool raw;
        int dataBytes;
        bool badChecksum;
    };
    // In the last row the reply has 290 data bytes, 300 in all. Cut to the 256 bytes of the input
    // buffer, it is exactly as long as the 246 + 10 asked for, so the length alone cannot reject
    // it.
    const Case cases[] = {
        {"4 data bytes for 50", kSystem, 50, false, 4, false},
        {"4 data bytes for 50, whole message", kSystem, 50, true, 4, false},
        {"51 data bytes for 50", kSystem, 50, false, 51, false},
        {"a wrong checksum", kSystem, 50, false, 50, true},
        {"a wrong checksum, whole message", 0x040176, 246, true, 246, true},
        {"cut to the buffer, no F7", 0x040176, 246, true, 290, false},
    };
    constexpr std::size_t kGuard = 16;
    for (const Case& c : cases) {
        midi_.Deliver(HandDataSet(0x080000, Pattern(246, 11))); // fills the buffer, unasked
        instrument_.Fill(c.address, Pattern(300, 3));
        instrument_.Default().dataBytes = c.dataBytes;
        instrument_.Default().badChecksum = c.badChecksum;
        // What a successful call would store: the whole message in raw mode, otherwise just the
        // data. The guard bytes come after that.
        const std::size_t wanted = c.raw ? c.size + 10 : c.size;
        Bytes destination(wanted + kGuard, 0xAA);
        const std::uint32_t start = clock_.Milliseconds();
        EXPECT_EQ(
            RequestData(link_, c.address, c.size, destination.data(), TimeoutBox::None, c.raw),
            RequestStatus::Cancelled)
            << c.what;
        EXPECT_EQ(destination, Bytes(wanted + kGuard, 0xAA)) << c.what;
        // A spoiled reply arrives at once, yet it neither ends the try nor shortens it: both tries
        // run their full length.
        EXPECT_EQ(clock_.Milliseconds() - start, 800u) << c.what;
        EXPECT_EQ(TakeSent().size(), 2u) << c.what;
    }
}

TEST_F(RequestDataTest, MessagesThatDoNotMatchAreRecycledAndTheWaitGoesOn) {
    instrument_.Fill(kSystem, Pattern(50, 4));
    instrument_.Default().delayMs = 100;
    // Four messages come at 10, 20, 30 and 40 ms, each wrong in another way, and the real answer
    // at 100 ms. The last one differs from a data set for this address in its second byte, 0x43 in
    // place of 0x41.
    midi_.DeliverAt(clock_.Milliseconds() + 10, HandDataSet(0x030000, {1, 2})); // other address
    midi_.DeliverAt(clock_.Milliseconds() + 20,
                    HandDataSet(kSystem, Bytes(50), 0x11)); // other device
    midi_.DeliverAt(clock_.Milliseconds() + 30, {0xF0, 0x41, 0x10, 0x16, 0x11, 0xF7}); // an RQ1
    midi_.DeliverAt(clock_.Milliseconds() + 40, {0xF0, 0x43, 0x10, 0x16, 0x12, 0x10, 0, 0, 0xF7});
    Bytes destination(50);
    const std::uint32_t start = clock_.Milliseconds();
    EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::None, false),
              RequestStatus::Done);
    EXPECT_EQ(destination, Pattern(50, 4));
    EXPECT_EQ(clock_.Milliseconds() - start, 100u);
    // A message that does not match must not set off a repeat of the request either.
    EXPECT_EQ(TakeSent().size(), 1u);
}

// A driver hands over whatever one read of the cable brought: exclusive
// messages nobody asked for, just ahead of the answer, must not push it out.
TEST_F(RequestDataTest, StrayExclusiveMessagesInTheAnswersBurstLeaveTheAnswer) {
    const struct {
        const char* what;
        std::vector<Bytes> strays;
    } cases[] = {
        {"a data set for other bytes", {HandDataSet(0x030000, {1, 2})}},
        {"another device's answer", {HandDataSet(kSystem, Pattern(50, 7), 0x11)}},
        {"three of them",
         {HandDataSet(0x030000, {1}),
          {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
          HandDataSet(0x040000, Pattern(20, 3))}},
    };
    for (const auto& c : cases) {
        instrument_.Fill(kSystem, Pattern(50, 6));
        // These are delivered directly before the answer, so the queue has to hold them all until
        // RequestData has looked through them.
        instrument_.Default().strayBefore = c.strays;
        Bytes destination(50);
        const std::uint32_t start = clock_.Milliseconds();
        EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::None, false),
                  RequestStatus::Done)
            << c.what;
        EXPECT_EQ(destination, Pattern(50, 6)) << c.what;
        EXPECT_EQ(TakeSent().size(), 1u) << c.what << ": answered in the first try";
        EXPECT_LT(clock_.Milliseconds() - start, kRequestTryMs) << c.what;
    }
}

TEST_F(RequestDataTest, TimeOutsSurviveTheWrapOfTheTickCount) {
    // Puts the clock 256 ms before the 32-bit count wraps. The first try then ends at 0x90, a
    // smaller number than the current time, and a plain comparison would take it for already past.
    clock_.Advance(0xFFFFFF00u - clock_.Milliseconds());
    instrument_.SwitchOff();
    Bytes destination(50);
    EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::None, false),
              RequestStatus::Cancelled);
    EXPECT_EQ(clock_.Milliseconds(), 0xFFFFFF00u + 800u);
    // The first argument is the present and the second the moment waited for. From 0xFFFFFFF0 to
    // 0x10 there are still 32 ticks to go, across the wrap; the other way round the moment has
    // passed, and an equal tick counts as reached.
    EXPECT_FALSE(TickReached(0xFFFFFFF0u, 0x10u));
    EXPECT_TRUE(TickReached(0x10u, 0xFFFFFFF0u));
    EXPECT_TRUE(TickReached(5u, 5u));
}

TEST_F(RequestDataTest, AnswersFromAnotherDeviceNeverEndTheWait) {
    // The link asks as device 0x10, so replies from 0x11 carry the right address and size but the
    // wrong sender.
    instrument_.Default().deviceId = 0x11;
    Bytes destination(50, 0xAA);
    EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::None, false),
              RequestStatus::Cancelled);
    EXPECT_EQ(destination, Bytes(50, 0xAA));
    // Puts the instrument back to replies that match the request.
    instrument_.Default().deviceId = -1;
    EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::None, false),
              RequestStatus::Done)
        << "the input is still usable";
}

TEST_F(RequestDataTest, OversizedAndUnsolicitedInputNeverOverruns) {
    midi_.Deliver(HandDataSet(0x040000, Pattern(290, 6))); // 300 bytes, nobody asked
    // With the instrument silent, the oversized message is the only input, so bytes in the
    // destination could come from nowhere else.
    instrument_.Default().silent = true;
    Bytes destination(246 + 10 + 8, 0xEE);
    EXPECT_EQ(RequestData(link_, 0x040000, 246, destination.data(), TimeoutBox::None, true),
              RequestStatus::Cancelled);
    EXPECT_EQ(destination, Bytes(246 + 10 + 8, 0xEE));

    // size 255 asks for bytes 8 to 262 of a 256-byte buffer: only 248 exist.
    instrument_.Default().silent = false;
    instrument_.Fill(0x040000, Pattern(255, 7));
    Bytes big(255 + 8, 0xEE);
    // The whole reply would be 255 + 10 = 265 bytes and never fits, so such a request can only
    // time out. The largest size that can be answered is 246.
    EXPECT_EQ(RequestData(link_, 0x040000, 255, big.data(), TimeoutBox::None, false),
              RequestStatus::Cancelled);
    EXPECT_EQ(big, Bytes(255 + 8, 0xEE));
}

TEST_F(RequestDataTest, WhateverTheCableCarriesTheNextRequestStillGetsItsAnswer) {
    // A data set for the very address requested later, complete but for its end. The next message
    // begins while this one is still open and must not be joined to it.
    Bytes noF7 = HandDataSet(kSystem, Pattern(50, 3));
    noF7.pop_back();
    Bytes flood;
    // 60,000 bytes of note messages in one delivery. Channel messages are not queued, so they must
    // not take room from the answer.
    for (int i = 0; i < 20000; ++i) {
        flood.insert(flood.end(), {0x90, 0x3C, static_cast<std::uint8_t>(i & 0x7F)});
    }
    Bytes garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // A fixed sequence, so a failure can be repeated. As 97 is odd, every 256 steps run
        // through all byte values, status bytes and F0 and F7 among them.
        garbage[i] = static_cast<std::uint8_t>(i * 97 + 13);
    }
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"garbage", garbage},
        {"exclusive without F7", noF7},
        {"64 KiB exclusive", HandDataSet(0x040000, Bytes(65536, 0x55))},
        {"a flood of notes", flood},
        {"an answer nobody asked for", HandDataSet(0x030000, {1})},
    };
    instrument_.Fill(kSystem, Pattern(50, 8));
    for (const auto& c : cases) {
        midi_.Deliver(c.bytes);
        Bytes destination(50);
        EXPECT_EQ(RequestData(link_, kSystem, 50, destination.data(), TimeoutBox::None, false),
                  RequestStatus::Done)
            << c.what;
        // No other case carries this pattern, so a match proves the bytes came from the answer.
        EXPECT_EQ(destination, Pattern(50, 8)) << c.what;
    }
}

TEST_F(RequestDataTest, SendByteAndSendDataSendOneDataSet) {
    EXPECT_EQ(SendByte(link_, 0x030000, 0x02), 0);
    const Bytes tone = Pattern(246, 8);
    EXPECT_EQ(SendData(link_, 0x040176, tone.data(), 246), 0);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    // The checksum covers address and data: 0x03 + 0x02 = 0x05, and 0x80 - 0x05 = 0x7B.
    EXPECT_EQ(sent[0], (Bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x03, 0x00, 0x00, 0x02, 0x7B, 0xF7}));
    EXPECT_EQ(sent[1], HandDataSet(0x040176, tone));
    // The instrument must have accepted the message too, since the bytes can be read back at that
    // address.
    EXPECT_EQ(instrument_.Read(0x040176, 246), tone);
}

TEST_F(RequestDataTest, SendDataNeverWritesPastTheOutgoingBuffer) {
    const Bytes data = Pattern(400, 1);
    SendData(link_, 0x080000, data.data(), 400);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The outgoing message holds at most 280 bytes, ten of them framing, which leaves 270 for
    // data. The other 130 of the 400 are dropped and not sent in a second message, so a caller
    // with more has to split it.
    EXPECT_EQ(sent[0].size(), 280u);
    // Comparing with a data set built from 270 bytes also shows that the checksum is taken over
    // the bytes really sent and that F7 still closes the message.
    EXPECT_EQ(sent[0], HandDataSet(0x080000, Bytes(data.begin(), data.begin() + 270)));
}

} // namespace
} // namespace varnock::testsupport
