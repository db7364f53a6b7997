#pragma once
// The bodies of what the relay server reads and writes: a request's code
// and parameters, a response's and an event's fields, and the typed reads
// and writes of the values the client expects. Framing (the magic, the
// type byte, encryption) is the transport's.

#include <string>
#include <vector>

#include "relay/common/Hashtable.h"
#include "relay/common/OperationRequest.h"

namespace RelayKit::Server::Messages {

using Common::nByte;
using Common::Object;
using Parameters = Common::OperationRequest::Parameters;

// A request body holds at most one value per key: more entries than
// there are keys are refused with the rest.
inline constexpr int kMaxParameters = 256;

// Reads a plain request body (code, count, key-value pairs). False for a
// body that ends inside its fields, a negative or oversized count, or
// bytes left over.
bool readRequest(const nByte* body, int length, nByte& code, Parameters& parameters);
// A response body: code, return code, the message (null when empty), the
// parameters.
std::vector<nByte> responseBody(nByte code, short returnCode, const char* message, const Parameters& parameters);
// An event body: code, then the parameters.
std::vector<nByte> eventBody(nByte code, const Parameters& parameters);

// Reads: a byte, short or int as int (else `fallback`); a bool; a string in
// UTF-8; an int or byte array.
int intOf(const Object* value, int fallback = 0);
bool boolOf(const Object* value, bool fallback = false);
bool isText(const Object* value);
std::string textOf(const Object* value);
bool intsOf(const Object* value, std::vector<int>& out);
bool bytesOf(const Object* value, std::vector<nByte>& out);
bool isTable(const Object* value);
Common::Hashtable tableOf(const Object* value);
bool isNull(const Object* value);

// Writes.
Object text(const std::string& utf8);
Object texts(const std::vector<std::string>& utf8);
Object ints(const std::vector<int>& values);
Object table(const Common::Hashtable& value);
void put(Parameters& p, nByte key, const Object& value);
void putInt(Parameters& p, nByte key, int value);
void putByte(Parameters& p, nByte key, nByte value);
void putBool(Parameters& p, nByte key, bool value);
void putText(Parameters& p, nByte key, const std::string& utf8);
const Object* find(const Parameters& p, nByte key);

}  // namespace RelayKit::Server::Messages
