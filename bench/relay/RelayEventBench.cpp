// A typical relay event, ten parameters keyed by one-byte codes, written
// and read in the relay grammar against msgpack-c packing and unpacking the
// same ten values as a map, with a memcpy of the encoded bytes as the floor.

#include <benchmark/benchmark.h>
#include <msgpack.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "relay/common/DeSerializer.h"
#include "relay/common/Dictionary.h"
#include "relay/common/Hashtable.h"
#include "relay/common/Serializer.h"
#include "relay/common/ValueObject.h"

namespace {

namespace RC = RelayKit::Common;

struct RelayEventFixture {
    unsigned char blob[64];
    int ints[8];
    RC::Object event;
    std::vector<uint8_t> encoded;

    RelayEventFixture() {
        for (int i = 0; i < 64; ++i) blob[i] = static_cast<unsigned char>(i * 7);
        for (int i = 0; i < 8; ++i) ints[i] = i * 1000 - 3;
        RC::Dictionary<unsigned char, RC::Object> p;
        p.put(0, RC::ValueObject<int>(123456));
        p.put(1, RC::ValueObject<short>(static_cast<short>(-42)));
        p.put(2, RC::ValueObject<long long>(9000000000LL));
        p.put(3, RC::ValueObject<bool>(true));
        p.put(4, RC::ValueObject<float>(1.25f));
        p.put(5, RC::ValueObject<double>(3.5));
        p.put(6, RC::ValueObject<RC::RelayString>(RC::RelayString(L"player-12345")));
        p.put(7, RC::ValueObject<const unsigned char*>(blob, 64));
        p.put(8, RC::ValueObject<const int*>(ints, 8));
        RC::Hashtable props;
        props.put(L"hp", 250);
        props.put(L"team", 2);
        p.put(9, RC::ValueObject<RC::Hashtable>(props));
        event = RC::ValueObject<RC::Dictionary<unsigned char, RC::Object>>(p);
        RC::Serializer s;
        s.push(event);
        encoded.assign(s.getData(), s.getData() + s.getSize());
    }
};

const RelayEventFixture& relayEventFixture() {
    static const RelayEventFixture f;
    return f;
}

void BM_RelayEventWrite(benchmark::State& state) {
    const RelayEventFixture& f = relayEventFixture();
    for (auto _ : state) {
        RC::Serializer s;
        s.push(f.event);
        benchmark::DoNotOptimize(s.getData());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.encoded.size()));
}
BENCHMARK(BM_RelayEventWrite);

void BM_RelayEventRead(benchmark::State& state) {
    const RelayEventFixture& f = relayEventFixture();
    for (auto _ : state) {
        RC::DeSerializer d(f.encoded.data(), static_cast<unsigned int>(f.encoded.size()));
        RC::Object v;
        d.pop(v);
        benchmark::DoNotOptimize(v.getData());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.encoded.size()));
}
BENCHMARK(BM_RelayEventRead);

void packRelayEventAsMsgpack(msgpack_packer* pk, const RelayEventFixture& f) {
    msgpack_pack_map(pk, 10);
    msgpack_pack_uint8(pk, 0);
    msgpack_pack_int32(pk, 123456);
    msgpack_pack_uint8(pk, 1);
    msgpack_pack_int16(pk, -42);
    msgpack_pack_uint8(pk, 2);
    msgpack_pack_int64(pk, 9000000000LL);
    msgpack_pack_uint8(pk, 3);
    msgpack_pack_true(pk);
    msgpack_pack_uint8(pk, 4);
    msgpack_pack_float(pk, 1.25f);
    msgpack_pack_uint8(pk, 5);
    msgpack_pack_double(pk, 3.5);
    msgpack_pack_uint8(pk, 6);
    msgpack_pack_str(pk, 12);
    msgpack_pack_str_body(pk, "player-12345", 12);
    msgpack_pack_uint8(pk, 7);
    msgpack_pack_bin(pk, 64);
    msgpack_pack_bin_body(pk, f.blob, 64);
    msgpack_pack_uint8(pk, 8);
    msgpack_pack_array(pk, 8);
    for (int v : f.ints) msgpack_pack_int32(pk, v);
    msgpack_pack_uint8(pk, 9);
    msgpack_pack_map(pk, 2);
    msgpack_pack_str(pk, 2);
    msgpack_pack_str_body(pk, "hp", 2);
    msgpack_pack_int32(pk, 250);
    msgpack_pack_str(pk, 4);
    msgpack_pack_str_body(pk, "team", 4);
    msgpack_pack_int32(pk, 2);
}

void BM_MsgpackEventWrite(benchmark::State& state) {
    const RelayEventFixture& f = relayEventFixture();
    for (auto _ : state) {
        msgpack_sbuffer buffer;
        msgpack_sbuffer_init(&buffer);
        msgpack_packer pk;
        msgpack_packer_init(&pk, &buffer, msgpack_sbuffer_write);
        packRelayEventAsMsgpack(&pk, f);
        benchmark::DoNotOptimize(buffer.data);
        msgpack_sbuffer_destroy(&buffer);
    }
}
BENCHMARK(BM_MsgpackEventWrite);

void BM_MsgpackEventRead(benchmark::State& state) {
    const RelayEventFixture& f = relayEventFixture();
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    msgpack_packer pk;
    msgpack_packer_init(&pk, &buffer, msgpack_sbuffer_write);
    packRelayEventAsMsgpack(&pk, f);
    for (auto _ : state) {
        msgpack_unpacked result;
        msgpack_unpacked_init(&result);
        size_t offset = 0;
        msgpack_unpack_next(&result, buffer.data, buffer.size, &offset);
        benchmark::DoNotOptimize(result.data.via.map.size);
        msgpack_unpacked_destroy(&result);
    }
    msgpack_sbuffer_destroy(&buffer);
}
BENCHMARK(BM_MsgpackEventRead);

void BM_EventMemcpy(benchmark::State& state) {
    const RelayEventFixture& f = relayEventFixture();
    std::vector<uint8_t> target(f.encoded.size());
    for (auto _ : state) {
        std::memcpy(target.data(), f.encoded.data(), f.encoded.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.encoded.size()));
}
BENCHMARK(BM_EventMemcpy);

}  // namespace
