#pragma once

// A client conversation with a DDE server, as the connection's table of
// conversations run for the server holds it. The DDE library fills in the
// transport; the table needs only whether the conversation still lives.

class DDEConversation
{
public:
    DDEConversation() = default;
    virtual ~DDEConversation();
    DDEConversation(const DDEConversation&) = delete;
    DDEConversation& operator=(const DDEConversation&) = delete;

    // Whether the conversation's handle still connects to its server.
    virtual bool hasLiveHandle() const { return false; }
};
