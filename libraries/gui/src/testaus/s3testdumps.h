#pragma once

// The console's diagnostic dumps: system, graphics adapter, Qt library and
// application object, dictionary texts in two languages, exception texts.
// Every line goes to the trace, which the open console shows.

#include <core/s3string.h>

#include <QtGlobal>

class testausEventModel;

void s3TestDumpSystemInfo();
void s3TestDumpGpuInfo();
void s3TestDumpQtInfo();
void s3TestDumpApplicationInfo();
// Traces message n in German and in the current language, then asks in the box
// "SPRACHE_MSGTEXT_RESULT" whether the next one shows.
void s3TestShowDictionaryText(testausEventModel* console, int number);
// "%1: %2": the code's name padded to 25, and its system text on one line.
void s3TestTraceExceptionText(quint32 code);
void s3TestTraceKnownExceptionTexts();
