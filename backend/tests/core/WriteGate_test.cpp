// The write gate: a transaction waits for the writers under way and then holds the gate alone;
// a writer already under way passes again (an edit whose persist writer writes), and so does
// the transaction's own thread, so neither waits for itself.
#include "core/WriteGate.h"

#include "core/DeviceWaitBound.h"
#include "core/WorkerPlace.h"
#include "support/CountingPlace.h"
#include "support/DeviceFlood.h"

#include "support/HangDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace tvq;

namespace {

bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + test::kHangDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(WriteGate, ATransactionWaitsForTheWriterUnderWayWhichPassesAgainMeanwhile) {
    WriteGate gate;
    std::atomic<bool> soleHeld{false};
    auto share = std::make_unique<WriteGate::Share>(&gate);
    ASSERT_TRUE(*share);
    std::thread transaction([&] {
        WriteGate::Sole sole(gate);
        soleHeld = true;
    });
    // Once the transaction wants the gate, new writers wait behind it (and are refused here,
    // past a short wait) while a writer under way still passes its second share.
    gate.setWait(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitFor([&] {
        bool refused = false;
        std::thread newcomer([&] { refused = !WriteGate::Share(&gate); });
        newcomer.join();
        return refused;
    }));
    EXPECT_FALSE(soleHeld);
    {
        WriteGate::Share nested(&gate);
        EXPECT_TRUE(nested);
    }
    EXPECT_FALSE(soleHeld);
    share.reset();
    EXPECT_TRUE(waitFor([&] { return soleHeld.load(); }));
    transaction.join();
}

TEST(WriteGate, WhileATransactionHoldsItOthersWaitItsOwnThreadPassesAndPastTheWaitOthersAreRefused) {
    WriteGate gate(std::chrono::milliseconds(20));
    {
        WriteGate::Sole sole(gate);
        EXPECT_TRUE(gate.heldAloneHere());
        WriteGate::Share own(&gate);
        EXPECT_TRUE(own);
        WriteGate::Sole nested(gate);
        bool refused = false;
        std::thread other([&] { refused = !WriteGate::Share(&gate); });
        other.join();
        EXPECT_TRUE(refused);
    }
    EXPECT_FALSE(gate.heldAloneHere());

    gate.setWait(test::kHangDeadline);
    bool granted = false;
    {
        auto sole = std::make_unique<WriteGate::Sole>(gate);
        std::thread other([&] { granted = static_cast<bool>(WriteGate::Share(&gate)); });
        EXPECT_TRUE(waitFor([&] { return gate.waitingCallers() == 1; }));
        sole.reset();
        other.join();
    }
    EXPECT_TRUE(granted);
    EXPECT_TRUE(WriteGate::Share(nullptr)) << "no gate: nothing to wait for";
}

// A share asked "at once" (the scheduler's firing times) never waits: refused while another
// thread's transaction holds the gate, granted once it is free; a writer holding it is "writing".
TEST(WriteGate, AShareAskedAtOnceIsRefusedWhileATransactionHoldsTheGate) {
    WriteGate gate; // the full wait: a share that waited would hang this test, not pass it
    EXPECT_FALSE(gate.heldHere());
    std::atomic<bool> holding{false}, done{false};
    std::thread transaction([&] {
        WriteGate::Sole sole(gate);
        EXPECT_TRUE(gate.heldHere());
        holding = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(waitFor([&] { return holding.load(); }));
    {
        const WriteGate::Share atOnce(&gate, WriteGate::Share::AtOnce{});
        EXPECT_FALSE(atOnce);
        EXPECT_FALSE(gate.heldHere());
    }
    done = true;
    transaction.join();
    const WriteGate::Share atOnce(&gate, WriteGate::Share::AtOnce{});
    EXPECT_TRUE(atOnce);
    EXPECT_TRUE(gate.heldHere());
}

} // namespace

namespace {

// The service's stop ends the waits behind a transaction at once, however long the gate's wait,
// and a writer that would wait later is refused at once; the transaction's own writes and a
// writer meeting a free gate still pass.
TEST(WriteGate, TheStopRefusesWritersWaitingForATransaction) {
    WriteGate gate(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline));
    {
        WriteGate::Sole sole(gate);
        std::atomic<int> refused{0};
        std::thread waiting([&] {
            if (!WriteGate::Share(&gate)) ++refused;
        });
        ASSERT_TRUE(waitFor([&] { return gate.waitingCallers() == 1; }));
        gate.stopWaits();
        waiting.join();
        EXPECT_EQ(refused, 1);
        std::thread later([&] {
            if (!WriteGate::Share(&gate)) ++refused;
        });
        later.join();
        EXPECT_EQ(refused, 2);
        EXPECT_TRUE(WriteGate::Share(&gate)) << "the transaction's own write";
    }
    EXPECT_TRUE(WriteGate::Share(&gate)) << "a free gate";
}

} // namespace

namespace {

// An HTTP worker waiting for a transaction gives its place back for the wait and takes it again
// once granted; with the waits on the gate at their bound (as in a flood), it is refused at once.
TEST(WriteGate, AWorkerWaitingForATransactionGivesItsPlaceBackOrIsRefusedAtOnce) {
    WriteGate gate(std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline));
    test::CountingPlace place;
    std::atomic<bool> granted{false};
    std::thread waiting;
    {
        WriteGate::Sole sole(gate);
        waiting = std::thread([&] {
            const WorkerPlace::Scope onAWorker(place);
            granted = bool(WriteGate::Share(&gate));
        });
        ASSERT_TRUE(waitFor([&] { return gate.waitingCallers() == 1; }));
        EXPECT_EQ(place.released, 1);
        EXPECT_EQ(place.retaken, 0);
    }
    waiting.join();
    EXPECT_EQ(place.retaken, 1);
    EXPECT_TRUE(granted);

    const test::DeviceFlood flood(&gate);
    ASSERT_TRUE(flood);
    {
        WriteGate::Sole sole(gate);
        std::thread worker([&] {
            const WorkerPlace::Scope onAWorker(place);
            granted = bool(WriteGate::Share(&gate));
        });
        worker.join(); // refused without waiting for the transaction
        EXPECT_FALSE(granted);
        EXPECT_EQ(place.released, 1);
    }
}

} // namespace
