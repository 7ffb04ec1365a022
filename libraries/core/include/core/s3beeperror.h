#pragma once

// The error beep; returns whether the sound call succeeded. Sounds only when
// forced or while the beep switch is on.
bool s3BeepError(bool force = false);

// The beep switch; the client option "USEBEEPERROR" sets it.
bool s3UseBeepError();
void s3SetUseBeepError(bool on);
