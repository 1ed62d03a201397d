#pragma once
// The fixed texts of the viewer configuration: the document's head and tail and the node
// templates, one element per line, tab-indented, "\n" line ends. Upper-case words are keys that
// TourConfigWriter replaces.
namespace TourConfigTemplates {

extern const char ConfigHeadTemplate[];
extern const char ConfigTailTemplate[];
// Closes the scene and the scene set; its hot-spot set is always empty.
extern const char SceneEnd[];
// The playSceneTimer element as it stands in the head, removed when the viewer does not resume.
extern const char PlaySceneTimerElement[];

extern const char ButtonTemplate[];
extern const char ToggleButtonTemplate[];
extern const char HotspotTemplate[];
extern const char WindowTemplate[];
extern const char ToolbarContainerTemplate[];
// Left open: the map's close button and "</QHUIContainer>\n" follow.
extern const char MapContainerTemplate[];
extern const char MapContainerEnd[];
extern const char MapNodeHead[];
extern const char MapNodeEnd[];
// Already escaped for use as element text.
extern const char MailToActionTemplate[];

}  // namespace TourConfigTemplates
