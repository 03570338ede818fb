#pragma once

namespace tvq::nodes {

// Whether the calling thread is behind with its own input: a node's receive thread marks
// itself behind when a receive found several datagrams waiting, and not behind when it
// found fewer. A node that can either send on its caller's thread or hand the send to a
// thread of its own asks this: a caller that is behind does better to hand its sends on
// than to spend its time in them.
//
// The mark belongs to the calling thread alone; a thread that never marks is not behind.
class InputBacklog {
public:
    // Datagrams taken by one receive from which its thread counts as behind.
    static constexpr int kBehindAt = 8; // half a receive batch (DatagramReceiveBatch::kSlots)

    // Marks the calling thread after a receive that took `taken` datagrams.
    static void markAfterReceive(int taken) noexcept;
    static bool callerIsBehind() noexcept;
};

} // namespace tvq::nodes
