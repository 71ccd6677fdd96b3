#pragma once

class AudioEngine;
class PluginManager;
class SceneEngine;
class PresetLibrary;
class SetlistManager;
class DialogHost;
class RigListener;

// What the main component hands each of its collaborators: the engine and
// plug-in manager it was built with, the scene engine, the libraries, the
// dialog host and the listener the collaborators report to. Everything it
// names belongs to the main component and outlives the collaborators.
struct RigContext
{
    AudioEngine& engine;
    PluginManager& plugins;
    SceneEngine& scenes;
    PresetLibrary& library;
    SetlistManager& setlists;
    DialogHost& dialogs;
    RigListener& listener;
};
