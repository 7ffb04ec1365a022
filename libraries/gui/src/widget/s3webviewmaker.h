#pragma once

// The web view kind links Qt WebEngine, so it lives in a library of its own
// (libraries/gui/webview). A program either links it and registers its maker
// at start (tests), or names a loader that brings the library in on the first
// web view (winvyx), so that the login window and every screen without web
// pages run without the browser engine and its OpenGL context.
#include <core/s3string.h>

class s3IWidget;

using s3WebViewMaker = s3IWidget* (*)(s3IWidget* parent);
void s3SetWebViewMaker(s3WebViewMaker maker);
// Brings in the web view library, which registers its maker; false with the
// reason when it cannot.
using s3WebViewLoader = bool (*)(s3String& reason);
void s3SetWebViewLoader(s3WebViewLoader loader);
// A web view under the parent: the loader runs once, on the first call
// without maker; null while no web view can be made.
s3IWidget* s3MakeWebView(s3IWidget* parent);
// Whether the browser engine is in (the loader runs once, on the first call
// without maker); else false with the reason. The HTML control comes with it.
bool s3WebViewEngineReady(s3String& reason);
// Why no web view can be made ("" while one can, or none was asked for).
s3String s3WebViewUnavailableReason();

// winvyx's loader: the module "libwinvyxwebview.so" beside the program,
// after the OpenGL context that every web view shares, and only where the
// engine can run (a display platform with OpenGL; as root only with the
// sandbox switched off, as Chromium insists).
bool s3LoadWebViewModule(s3String& reason);
// Before the application object exists (winvyx's main): the web views' OpenGL
// sharing as Qt wants it asked for, with the shared context itself left to
// the first web view.
void s3PrepareWebViewSharing();
// The entry the module exports; it registers the web view's maker.
#define WINVYX_WEBVIEW_MODULE_ENTRY "winvyx_webview_register"
