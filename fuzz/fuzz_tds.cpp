// velmora-tdsd's readers of what a client sends: PRELOGIN, LOGIN7, SQL batches and RPC requests.
// Whatever the bytes, each either gives a request or throws ProtocolError, never reads past its
// message and never throws anything else; a request read once reads the same again.
#include "FuzzAssert.h"
#include "TdsBytes.h"
#include "TdsLogin.h"
#include "TdsPrelogin.h"
#include "TdsRequest.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

enum class Message { Prelogin, Login, Batch, Rpc, kMaxValue = Rpc };

template<typename Parse>
void parsesOrRefuses(Parse parse)
{
    try {
        parse();
    } catch (const tdsd::ProtocolError &) {
    } catch (...) {
        FUZZ_ASSERT(!"an exception other than ProtocolError");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto kind = input.ConsumeEnum<Message>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    // A copy of exactly the message's bytes, so AddressSanitizer sees any read past its end.
    const QByteArray message(rest.data(), qsizetype(rest.size()));

    switch (kind) {
    case Message::Prelogin:
        parsesOrRefuses([&] { tdsd::parsePrelogin(message); });
        break;
    case Message::Login:
        parsesOrRefuses([&] {
            const tdsd::LoginRequest login = tdsd::parseLogin(message);
            FUZZ_ASSERT(tdsd::parseLogin(message).userName == login.userName);
        });
        break;
    case Message::Batch:
    case Message::Rpc:
        parsesOrRefuses([&] {
            const quint8 type = kind == Message::Batch ? 1 : 3;
            const tdsd::ClientRequest request = tdsd::parseRequest(type, message);
            const tdsd::ClientRequest again = tdsd::parseRequest(type, message);
            FUZZ_ASSERT(again.batchText == request.batchText && again.rpcs.size() == request.rpcs.size());
        });
        break;
    }
    return 0;
}
