// CTest runs the cases of a test file as parallel processes: with this environment each takes a
// display channel of its own (the IPC namespace carries the process id, and programs the test
// starts inherit it) and removes its semaphore name when it ends.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/channel/display_channel.h"
#include "platform/named_semaphore.h"

namespace torqwin::test {

class OwnChannel : public ::testing::Environment {
 public:
  explicit OwnChannel(QByteArray prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    qputenv("TORQWIN_IPC_NAMESPACE", prefix_ + QByteArray::number(QCoreApplication::applicationPid()));
  }
  void TearDown() override {
    if (auto semaphore = platform::NamedSemaphore::Open(core::kDisplaySemaphoreName)) semaphore->Unlink();
  }

 private:
  QByteArray prefix_;
};

}  // namespace torqwin::test
