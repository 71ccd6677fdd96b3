#pragma once

#include <juce_core/juce_core.h>

// Opening web pages in the player's browser, in a new window where the
// browser has an option for that.
//
// Only http and https pages are opened (isWebPageAddress); the browser is
// started through the platform launcher with the address as one argument,
// never through a shell. Message thread.

// Opens the page in a new window of the default browser when that browser is
// one whose new-window option is known, otherwise through the desktop's
// opener in whatever window the browser chooses. True when a browser was
// started. Addresses the program builds (such as webLooperPageUrl) go in as
// juce::URL::createWithoutParsing, so that their fragment stays as built.
bool openUrlInNewBrowserWindow (const juce::URL& url);

// The new-window option of a browser by its program's file name: "-new-window"
// for Firefox, "--new-window" for the Chromium family; empty for the others.
juce::String newWindowOptionFor (const juce::String& programFileName);

// An http or https address (the scheme in any letter case) with a host of
// letters, digits, dots and hyphens or a bracketed IPv6 address, an optional
// port, and after it only visible ASCII other than " ` < > \ ; at most
// 65536 characters.
bool isWebPageAddress (const juce::String& address);
