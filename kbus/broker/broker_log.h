#pragma once
// The broker works with the bus's shared pieces (frames, codes, log, helpers), all
// in namespace KBUS. Log lines go through busLogF / busLog, tagged "kbus_server<<<<".
#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"

namespace kbusd {
using namespace KBUS;
}  // namespace kbusd
