#pragma once

namespace tvq {

// How a kind's device calls meet (DeviceCallGate): side by side (each on its own connection, or
// through a queue that never waits for the device), or one after another in the order they came.
enum class DeviceCallOrder { SideBySide, OneAfterAnother };

} // namespace tvq
