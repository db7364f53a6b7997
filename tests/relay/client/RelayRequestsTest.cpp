// The request builders: each request's operation code and its parameters
// in wire order, with the value types the protocol fixes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "relay/client/OperationCode.h"
#include "relay/client/Requests.h"
#include "relay/client/RequestText.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
using RC::nByte;
using RC::OperationRequest;
using RC::RelayString;

LB::Strings strings(std::initializer_list<const wchar_t*> items) {
    LB::Strings out;
    for (const wchar_t* item : items) out.append(RelayString(item));
    return out;
}

RC::RelayVector<nByte> bytes(std::initializer_list<nByte> items) {
    RC::RelayVector<nByte> out;
    for (nByte item : items) out.append(item);
    return out;
}

RC::Hashtable table(std::initializer_list<std::pair<const wchar_t*, int>> entries) {
    RC::Hashtable out;
    for (const auto& [key, value] : entries) out.put(key, value);
    return out;
}

LB::RoomOptions ttlOptions(int playerTtl, int emptyRoomTtl) {
    return LB::RoomOptions().setPlayerTtl(playerTtl).setEmptyRoomTtl(emptyRoomTtl);
}

LB::RoomOptions everyOption() {
    RC::Hashtable custom;
    custom.put(L"ver", L"1.0");
    custom.put(nByte{7}, 1);  // byte keys are the server's: filtered out
    const LB::Strings plugins;
    return LB::RoomOptions(false, false, 4, custom, strings({L"ver"}), RelayString(), 0, -1, 500, true, &plugins, true,
                           2);
}

LB::AuthenticationValues user(nByte type) {
    LB::AuthenticationValues values;
    values.setUserID(L"ann").setType(type).setParameters(L"p").setData(bytes({9}));
    return values;
}

RC::Object eventBytes() {
    const nByte data[3] = {1, 2, 3};
    return RC::ValueObject<const nByte*>(data, 3);
}

LB::RaiseEventOptions caching(nByte code) { return LB::RaiseEventOptions().setEventCaching(code).setCacheSliceIndex(7); }

struct RequestCase {
    const char* name;
    std::function<OperationRequest()> build;
    nByte code;
    const char* parameters;
};

const RequestCase kRequestCases[] = {
    {"lobby default", [] { return LB::buildJoinLobby(L"", 3); }, 229, ""},
    {"lobby named", [] { return LB::buildJoinLobby(L"L", 3); }, 229, "213=\"L\"; 212=b3"},
    {"lobby type 0", [] { return LB::buildJoinLobby(L"L", 0); }, 229, "213=\"L\""},
    {"create defaults", [] { return LB::buildCreateRoom(L"", LB::RoomOptions(), RC::Hashtable(), LB::Strings()); },
     227, "250=true; 248={b250=[]}; 241=true; 232=true"},
    {"create every option",
     [] {
         RC::Hashtable player;
         player.put(nByte{9}, 1);
         return LB::buildCreateRoom(L"r", everyOption(), player, LB::Strings());
     },
     227,
     "250=true; 248={\"ver\"=\"1.0\", b253=false, b254=false, b255=b4, b244=b2, b250=[\"ver\"]}; 241=true; "
     "235=i-1; 236=i500; 232=true; 237=true; 204=[]; 239=true; 255=\"r\""},
    {"create ttl 0", [] { return LB::buildCreateRoom(L"", ttlOptions(0, -1), {}, LB::Strings()); }, 227,
     "250=true; 248={b250=[]}; 241=true; 232=true"},
    {"create ttl -2", [] { return LB::buildCreateRoom(L"", ttlOptions(-2, 0), {}, LB::Strings()); }, 227,
     "250=true; 248={b250=[]}; 241=true; 232=true"},
    {"create ttl 5", [] { return LB::buildCreateRoom(L"", ttlOptions(5, 1), {}, LB::Strings()); }, 227,
     "250=true; 248={b250=[]}; 241=true; 235=i5; 236=i1; 232=true"},
    {"create in a lobby",
     [] { return LB::buildCreateRoom(L"", LB::RoomOptions().setLobbyName(L"L").setLobbyType(2), {}, LB::Strings()); }, 227,
     "250=true; 248={b250=[]}; 241=true; 213=\"L\"; 212=b2; 232=true"},
    {"create, unnamed lobby with a type",
     [] { return LB::buildCreateRoom(L"", LB::RoomOptions().setLobbyType(2), {}, LB::Strings()); }, 227,
     "250=true; 248={b250=[]}; 241=true; 232=true"},
    {"create with players and expected users",
     [] {
         RC::Hashtable player;
         player.put(nByte{9}, 1);
         player.put(L"n", L"Bo");
         return LB::buildCreateRoom(L"", LB::RoomOptions(), player, strings({L"u1", L"u2"}));
     },
     227, "249={\"n\"=\"Bo\"}; 250=true; 248={b250=[]}; 241=true; 232=true; 238=[\"u1\", \"u2\"]"},
    {"join or create", [] { return LB::buildJoinRoom(L"r", LB::RoomOptions(), {}, true, true, 4, LB::Strings()); }, 226,
     "250=true; 248={b250=[]}; 241=true; 232=true; 255=\"r\"; 215=b1"},
    {"rejoin", [] { return LB::buildJoinRoom(L"r", everyOption(), {}, false, true, 4, strings({L"u2"})); }, 226,
     "250=true; 238=[\"u2\"]; 255=\"r\"; 215=b3; 205=i4"},
    {"join, slice 0", [] { return LB::buildJoinRoom(L"r", LB::RoomOptions(), {}, false, false, 0, LB::Strings()); }, 226,
     "250=true; 255=\"r\""},
    {"random join",
     [] {
         RC::Hashtable expected;
         expected.put(L"ver", L"1.0");
         expected.put(nByte{9}, 1);
         return LB::buildJoinRandomRoom(expected, 2, 0, L"", 5, L"", LB::Strings());
     },
     225, "248={\"ver\"=\"1.0\", b255=b2}"},
    {"random join, every argument",
     [] { return LB::buildJoinRandomRoom({}, 0, 1, L"L", 2, L"C0 = 1", strings({L"u"})); }, 225,
     "223=b1; 213=\"L\"; 212=b2; 245=\"C0 = 1\"; 238=[\"u\"]"},
    {"random join, defaults", [] { return LB::buildJoinRandomRoom({}, 0, 0, L"", 0, L"", LB::Strings()); }, 225, ""},
    {"leave, coming back", [] { return LB::buildLeaveRoom(true, true); }, 254, "233=true; 234=b2"},
    {"leave", [] { return LB::buildLeaveRoom(false, false); }, 254, ""},
    {"authenticate with a token",
     [] {
         LB::AuthenticationValues values = user(1);
         values.setToken(L"t");
         return LB::buildAuthenticate(L"app", L"1.0", values, true, L"eu");
     },
     230, "211=true; 221=\"t\""},
    {"authenticate, no custom type", [] { return LB::buildAuthenticate(L"app", L"1.0", user(255), false, L"eu"); },
     230, "224=\"app\"; 220=\"1.0\"; 210=\"eu\"; 225=\"ann\""},
    {"authenticate, custom type", [] { return LB::buildAuthenticate(L"app", L"1.0", user(1), false, L"eu"); }, 230,
     "224=\"app\"; 220=\"1.0\"; 210=\"eu\"; 225=\"ann\"; 217=b1; 216=\"p\"; 214=b[9]"},
    {"authenticate, nothing optional",
     [] { return LB::buildAuthenticate(L"app", L"", LB::AuthenticationValues().setType(0), false, L""); }, 230,
     "224=\"app\"; 220=\"\"; 217=b0"},
    {"authenticate once",
     [] { return LB::buildAuthenticateOnce(L"app", L"1.0", 1, 0, user(255), true, L"eu"); }, 231,
     "224=\"app\"; 220=\"1.0\"; 210=\"eu\"; 225=\"ann\"; 194=D{b211=true}; 193=b0; 195=b1"},
    {"authenticate once, token ignored, no statistics",
     [] {
         LB::AuthenticationValues values = user(1);
         values.setToken(L"t");
         return LB::buildAuthenticateOnce(L"app", L"1.0", 0, 2, values, false, L"");
     },
     231, "224=\"app\"; 220=\"1.0\"; 225=\"ann\"; 217=b1; 216=\"p\"; 214=b[9]; 193=b2; 195=b0"},
    {"find friends",
     [] {
         const RelayString ids[3] = {L"a", L"b", L"c"};
         return LB::buildFindFriends(ids, 2);
     },
     222, "1=[\"a\", \"b\"]"},
    {"lobby statistics of every lobby", [] { return LB::buildLobbyStats(RC::RelayVector<LB::LobbyStatsRequest>()); },
     221, ""},
    {"lobby statistics",
     [] {
         RC::RelayVector<LB::LobbyStatsRequest> lobbies;
         lobbies.append(LB::LobbyStatsRequest(L"a", 0));
         lobbies.append(LB::LobbyStatsRequest(L"b", 2));
         return LB::buildLobbyStats(lobbies);
     },
     221, "213=[\"a\", \"b\"]; 212=b[0, 2]"},
    {"interest groups, empty add only",
     [] {
         const RC::RelayVector<nByte> none;
         return LB::buildChangeInterestGroups(nullptr, &none);
     },
     248, "238=b[]"},
    {"interest groups, both",
     [] {
         const RC::RelayVector<nByte> remove = bytes({1, 2});
         const RC::RelayVector<nByte> add = bytes({3});
         return LB::buildChangeInterestGroups(&remove, &add);
     },
     248, "239=b[1, 2]; 238=b[3]"},
    {"interest groups, neither", [] { return LB::buildChangeInterestGroups(nullptr, nullptr); }, 248, ""},
    {"regions", [] { return LB::buildGetRegions(L"app"); }, 220, "224=\"app\""},
    {"player properties, forwarded",
     [] { return LB::buildSetPlayerProperties(3, table({{L"k", 1}}), {}, LB::WebFlags(0x0B)); }, 252,
     "251={\"k\"=i1}; 254=i3; 250=true; 234=b11"},
    {"room properties, compare and set, cookie only",
     [] { return LB::buildSetRoomProperties(table({{L"k", 1}}), table({{L"k", 0}}), LB::WebFlags(2)); }, 252,
     "251={\"k\"=i1}; 250=true; 231={\"k\"=i0}"},
    {"event", [] { return LB::buildRaiseEvent(eventBytes(), 1, LB::RaiseEventOptions()); }, 253,
     "245=b[1, 2, 3]; 244=b1"},
    {"event caching 9", [] { return LB::buildRaiseEvent(eventBytes(), 1, caching(9)); }, 253,
     "245=b[1, 2, 3]; 244=b1; 247=b9"},
    {"cache slice 10", [] { return LB::buildRaiseEvent(eventBytes(), 1, caching(10)); }, 253, "247=b10"},
    {"cache slice 11", [] { return LB::buildRaiseEvent(eventBytes(), 1, caching(11)); }, 253, "247=b11; 205=i7"},
    {"cache slice 13", [] { return LB::buildRaiseEvent(eventBytes(), 1, caching(13)); }, 253, "247=b13; 205=i7"},
    {"event caching 14", [] { return LB::buildRaiseEvent(eventBytes(), 1, caching(14)); }, 253,
     "245=b[1, 2, 3]; 244=b1; 247=b14"},
    {"event to targets",
     [] {
         const int targets[2] = {2, 3};
         return LB::buildRaiseEvent(eventBytes(), 1, LB::RaiseEventOptions(0, 0, targets, 2, 1, 5));
     },
     253, "245=b[1, 2, 3]; 244=b1; 252=i[2, 3]"},
    {"event to a group", [] { return LB::buildRaiseEvent(eventBytes(), 1, LB::RaiseEventOptions(0, 0, nullptr, 0, 1, 5)); },
     253, "245=b[1, 2, 3]; 244=b1; 240=b5"},
    {"event to receivers, forwarded",
     [] {
         return LB::buildRaiseEvent(RC::ValueObject<int>(4), 2,
                                    LB::RaiseEventOptions(0, 0, nullptr, 0, 1, 0, LB::WebFlags(0x05)));
     },
     253, "245=i4; 244=b2; 246=b1; 234=b5"},
    {"web call", [] { return LB::buildWebRpc(L"p", RC::Object(), false); }, 219, "209=\"p\"; 208=null"},
    {"web call with a cookie", [] { return LB::buildWebRpc(L"p", RC::ValueObject<int>(5), true); }, 219,
     "209=\"p\"; 208=i5; 234=b2"},
};

TEST(RelayRequests, EachRequestHasItsCodeAndParametersInWireOrder) {
    for (const RequestCase& c : kRequestCases) {
        SCOPED_TRACE(c.name);
        const OperationRequest request = c.build();
        EXPECT_EQ(request.operationCode(), c.code);
        EXPECT_EQ(relay_request_text::parametersOf(request), c.parameters);
    }
}

TEST(RelayRequests, CacheSliceOperationsAreCachingTenToThirteen) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(LB::isCacheSliceOperation(LB::RaiseEventOptions(0, static_cast<nByte>(code))), code >= 10 && code <= 13);
    }
}

TEST(RelayRequests, TheLoggedTextMasksTheSecretsWhateverTheirLength) {
    LB::AuthenticationValues values = user(1);
    values.setParameters(L"").setData(bytes({201, 202, 203}));
    const std::string plain = relay_request_text::narrow(
        LB::loggedRequestText(LB::buildAuthenticate(L"app", L"1.0", values, false, L"eu")));
    EXPECT_EQ(plain, "OperationRequest - operationCode: 230 {224=\"app\", 220=\"1.0\", 210=\"eu\", 225=\"ann\", 217=1, "
                     "214=***}");
    values.setToken(L"tok");
    const std::string token = relay_request_text::narrow(
        LB::loggedRequestText(LB::buildAuthenticate(L"app", L"1.0", values, true, L"eu")));
    EXPECT_EQ(token, "OperationRequest - operationCode: 230 {211=true, 221=***}");
    values.setParameters(L"pp");
    const std::string once = relay_request_text::narrow(
        LB::loggedRequestText(LB::buildAuthenticateOnce(L"app", L"1.0", 0, 0, values, false, L"")));
    EXPECT_EQ(once, "OperationRequest - operationCode: 231 {224=\"app\", 220=\"1.0\", 225=\"ann\", 217=1, 216=***, "
                    "214=***, 193=0, 195=0}");
}

}  // namespace
