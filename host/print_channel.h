#pragma once
// The native side of the print channel; its methods arrive with the printing work.
#include "host_context.h"

class QWidget;

class PrintChannel : public nuv::MethodChannel {
  public:
    explicit PrintChannel(QWidget* window);
    QCoro::Task<nuv::ChannelReply> invoke(QString method, QVariant arguments) override;

  private:
    QWidget* window_;
};
