/*
 * Builds one ChannelValues on the first call and returns that same object afterwards.
 */
#include "core/channel/channel_values.h"

namespace torqwin::core {

ChannelValues& Channel() {
  static ChannelValues values;
  return values;
}

}  // namespace torqwin::core
