#include "print_channel.h"

PrintChannel::PrintChannel(QWidget* window) : window_(window) {}

QCoro::Task<nuv::ChannelReply> PrintChannel::invoke(QString method, QVariant arguments) {
    Q_UNUSED(method);
    Q_UNUSED(arguments);
    co_return nuv::ChannelReply::notImplemented();
}
