#pragma once
// boost.signals2, safe to include before or after Qt's headers (Qt defines
// "signals" as a macro).
#pragma push_macro("signals")
#undef signals
#include <boost/signals2/signal.hpp>
#pragma pop_macro("signals")
