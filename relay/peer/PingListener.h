#pragma once
// Counts what a ping connection reports, whatever the arguments: any
// receive report, a datagram or an error, is the answer.

#include "relay/peer/TransportConnectListener.h"

namespace RelayKit::Transport::Internal {

class PingListener : public TransportConnectListener {
public:
    void onConnect(int) override { ++connectReports_; }
    void onReceiveData(Common::nByte*, int, int) override { ++receiveReports_; }
    void onSendCompleted(int) override { ++sendReports_; }

    int getConnectReports() const { return connectReports_; }
    int getReceiveReports() const { return receiveReports_; }
    int getSendReports() const { return sendReports_; }

private:
    int connectReports_ = 0;
    int receiveReports_ = 0;
    int sendReports_ = 0;
};

}  // namespace RelayKit::Transport::Internal
