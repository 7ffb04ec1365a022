#pragma once

// A native message handler as widgets pass it on: a receiver's member that
// takes the message record and answers non-zero when it handled the message.
// The key (receiver and member) lets the party that added a handler remove it.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

class s3NativeMessage;

// The window procedure's result type (LRESULT).
using s3MessageResult = std::intptr_t;
using s3MessageHandlerCall = std::function<s3MessageResult(const s3NativeMessage&)>;

struct s3MessageHandlerKey
{
    const void* object = nullptr;
    std::array<char, 2 * sizeof(void*)> member{};
    bool operator==(const s3MessageHandlerKey& o) const { return object == o.object && member == o.member; }
};

template <class R>
s3MessageHandlerKey s3MakeHandlerKey(const R* receiver, s3MessageResult (R::*member)(const s3NativeMessage&))
{
    static_assert(sizeof member <= sizeof(s3MessageHandlerKey::member), "member pointer too large");
    s3MessageHandlerKey key;
    key.object = receiver;
    std::memcpy(key.member.data(), &member, sizeof member);
    return key;
}

template <class R>
s3MessageHandlerCall s3MakeHandlerCall(R* receiver, s3MessageResult (R::*member)(const s3NativeMessage&))
{
    return [receiver, member](const s3NativeMessage& m) { return (receiver->*member)(m); };
}
