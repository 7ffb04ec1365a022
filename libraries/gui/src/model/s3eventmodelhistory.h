#pragma once

// The model of windows that offer the command menu: the history of commands
// run as menu items (ids 9890 to 9989), repeating the last command, the expert
// command entry, saving the user's settings and the window-reuse switch.

#include "model/s3eventmodel.h"

// Process-wide switches: the user's expert-mode right (set by the command
// overview) decides whether the expert command is offered.
void s3SetExpertModeAllowed(bool allowed);
bool s3ExpertModeAllowed();

class s3EventModelHistory : public s3EventModel
{
    Q_OBJECT
public:
    explicit s3EventModelHistory(connection* con = nullptr, QObject* parent = nullptr);
    ~s3EventModelHistory() override;

    void recvEvent(s3Event& event) override;
    void initWidgets() override;
    void modalEnd(s3DocWindow* frame) override;
    void updateMenuActions() override;
    bool windowMenuCommand(int id) override;

    int historyItemCount() const { return m_historyItemCount; }
    s3String lastExpertCommand() const { return m_lastExpertCommand; }

protected:
    void updateHistoryMenu();
    void updateReuseWindowItem();

private:
    s3String m_lastExpertCommand;
    int m_historyItemCount = 0;
};
