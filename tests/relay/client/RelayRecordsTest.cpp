// The option and result records: their text forms, the web flags' bits,
// the copied target and plug-in lists, and the name-server setting.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "relay/client/AuthenticationValues.h"
#include "relay/client/FriendInfo.h"
#include "relay/client/LobbyStatsRequest.h"
#include "relay/client/LobbyStatsResponse.h"
#include "relay/client/NameServerAddress.h"
#include "relay/client/RaiseEventOptions.h"
#include "relay/client/RequestText.h"
#include "relay/client/RoomOptions.h"
#include "relay/client/WebFlags.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
using relay_request_text::narrow;

std::string textOf(const RC::ToString& value) { return narrow(value.toString()); }

TEST(RelayRecords, TextForms) {
    LB::AuthenticationValues secret;
    RC::RelayVector<RC::nByte> data;
    data.append(201);
    secret.setType(1).setParameters(L"user=ann&pass=x").setData(data).setToken(L"tok").setUserID(L"ann");
    LB::AuthenticationValues empty;
    const struct {
        const RC::ToString& value;
        const char* text;
    } cases[] = {
        {LB::WebFlags(0x0B), "11 {httpForward: true, SendAuthCookie: true, sendSync: false, sendState: true}"},
        {LB::WebFlags(0x04), "4 {httpForward: false, SendAuthCookie: false, sendSync: true, sendState: false}"},
        {LB::FriendInfo(L"ann", true, L""), "{ann on, not in a room}"},
        {LB::FriendInfo(L"ann", true, L"r1"), "{ann on, in room r1}"},
        {LB::FriendInfo(L"ann", false, L"r1"), "{ann off}"},
        {LB::LobbyStatsRequest(L"L", 2), "{name=L, type=2}"},
        {LB::LobbyStatsResponse(L"L", 2, 5, 1), "{name=L, type=2, peerCount=5, roomCount=1}"},
        {secret, "{1 *** *** *** ann}"},
        {empty, "{255 *** *** *** }"},
    };
    for (const auto& c : cases) EXPECT_EQ(textOf(c.value), c.text);
}

TEST(RelayRecords, WebFlagsBits) {
    const struct {
        RC::nByte flags;
        bool cookie;
        RC::nByte after;
    } cases[] = {{0x0B, false, 0x09}, {0x09, true, 0x0B}, {0x00, true, 0x02}, {0x02, false, 0x00},
                 {0xFF, false, 0xFD}, {0x01, false, 0x01}, {0x02, true, 0x02}};
    for (const auto& c : cases) {
        LB::WebFlags flags(c.flags);
        EXPECT_EQ(flags.setSendAuthCookie(c.cookie).getFlags(), c.after) << int(c.flags);
        EXPECT_EQ(flags.getSendAuthCookie(), c.cookie);
    }
    const LB::WebFlags each(0x0D);
    EXPECT_TRUE(each.getHttpForward());
    EXPECT_FALSE(each.getSendAuthCookie());
    EXPECT_TRUE(each.getSendSync());
    EXPECT_TRUE(each.getSendState());
}

TEST(RelayRecords, TargetPlayersAreCopiedAndANullArrayGivesNone) {
    int targets[3] = {2, 3, 4};
    LB::RaiseEventOptions options(1, 0, targets, 3);
    targets[0] = 9;
    ASSERT_EQ(options.getNumTargetPlayers(), 3);
    EXPECT_EQ(options.getTargetPlayers()[0], 2);
    EXPECT_EQ(options.getTargetPlayers()[2], 4);

    const LB::RaiseEventOptions nullArray(0, 0, nullptr, 3);
    EXPECT_EQ(nullArray.getNumTargetPlayers(), 0);
    EXPECT_EQ(nullArray.getTargetPlayers(), nullptr);
    EXPECT_EQ(options.setTargetPlayers(nullptr, 5).getNumTargetPlayers(), 0);
    EXPECT_EQ(options.getTargetPlayers(), nullptr);
    EXPECT_EQ(options.setTargetPlayers(targets, -1).getNumTargetPlayers(), 0);
    EXPECT_EQ(options.setTargetPlayers(targets + 1, 2).getNumTargetPlayers(), 2);
    EXPECT_EQ(options.getTargetPlayers()[0], 3);

    EXPECT_EQ(textOf(LB::RaiseEventOptions(1, 2, targets + 1, 1, 3, 4, LB::WebFlags(1), 5)),
              "{channelID=1, eventCaching=2, targetPlayers=[3], receiverGroup=3, interestGroup=4, webFlags=1 "
              "{httpForward: true, SendAuthCookie: false, sendSync: false, sendState: false}, cacheSliceIndex=5}");
}

TEST(RelayRecords, RoomOptionsDefaultsAndACopyOwnsItsPluginList) {
    const LB::RoomOptions defaults;
    EXPECT_TRUE(defaults.getIsVisible());
    EXPECT_TRUE(defaults.getIsOpen());
    EXPECT_EQ(defaults.getMaxPlayers(), 0);
    EXPECT_EQ(defaults.getPlugins(), nullptr);
    EXPECT_EQ(defaults.getPlayerTtl(), 0);
    EXPECT_EQ(defaults.getDirectMode(), 0);

    RC::RelayVector<RC::RelayString> plugins;
    plugins.append(L"a");
    auto original = std::make_unique<LB::RoomOptions>();
    original->setPlugins(&plugins);
    plugins.append(L"not taken");
    const LB::RoomOptions copy(*original);
    LB::RoomOptions assigned;
    assigned = *original;
    RC::RelayVector<RC::RelayString> changed;
    changed.append(L"b");
    original->setPlugins(&changed);
    original.reset();  // the copies read nothing of the original
    for (const LB::RoomOptions* o : {&copy, static_cast<const LB::RoomOptions*>(&assigned)}) {
        ASSERT_NE(o->getPlugins(), nullptr);
        ASSERT_EQ(o->getPlugins()->getSize(), 1u);
        EXPECT_EQ(narrow((*o->getPlugins())[0]), "a");
    }
    EXPECT_EQ(textOf(copy),
              "{isVisible=true, isOpen=true, maxPlayers=0, customRoomProperties={}, propsListedInLobby=[], lobbyName=, "
              "lobbyType=0, playerTtl=0, emptyRoomTtl=0, suppressRoomEvents=false, plugins=[\"a\"], "
              "publishUserID=false, directMode=0}");
}

TEST(RelayRecords, DefaultNameServerIsLocalhostUntilSet) {
    const RC::RelayString before = LB::defaultNameServerAddress();
    EXPECT_EQ(narrow(before), "localhost");
    LB::setDefaultNameServerAddress(L"relayhost:5058");
    EXPECT_EQ(narrow(LB::defaultNameServerAddress()), "relayhost:5058");
    LB::setDefaultNameServerAddress(before);
}

}  // namespace
