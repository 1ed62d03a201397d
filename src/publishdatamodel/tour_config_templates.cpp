#include "publishdatamodel/tour_config_templates.h"

namespace TourConfigTemplates {

const char ConfigHeadTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Root>\n"
    "\t<System>\n"
    "\t\t<builderSN>SYSTEM_BUILDERSN</builderSN>\n"
    "\t\t<vtEncrypt>SYSTEM_VTENCRYPT</vtEncrypt>\n"
    "\t\t<resFilePath>SYSTEM_RESFILEPATH</resFilePath>\n"
    "\t\t<gmapZipPath>SYSTEM_GMAPZIPPATH</gmapZipPath>\n"
    "\t\t<isEnabledFullScr>true</isEnabledFullScr>\n"
    "\t\t<isInitFullScreen>false</isInitFullScreen>\n"
    "\t\t<bgSound>SYSTEM_BGSOUND</bgSound>\n"
    "\t\t<soundLoop>SYSTEM_SOUNDLOOP</soundLoop>\n"
    "\t\t<isEnabledMouseWheel>true</isEnabledMouseWheel>\n"
    "\t\t<isMainWindowFullScreen>SYSTEM_ISMAINWINDOWFULLSCREEN</isMainWindowFullScreen>\n"
    "\t\t<ContextMenu>\n"
    "\t\t\t<MenuItem>\n"
    "\t\t\t\t<name>SYSTEM_CONTEXTMENU_MENUITEM_NAME</name>\n"
    "\t\t\t\t<action>SYSTEM_CONTEXTMENU_MENUITEM_ACTION</action>\n"
    "\t\t\t</MenuItem>\n"
    "\t\t</ContextMenu>\n"
    "\t\t<playSceneTimer>SYSTEM_PLAYSCENETIMER</playSceneTimer>\n"
    "\t\t<dampSpeed>SYSTEM_FLASHDRAGSPEED</dampSpeed>\n"
    "\t\t<mapName>SYSTEM_MAPNAME</mapName>\n"
    "\t\t<isH5ShowToolBar>true</isH5ShowToolBar>\n"
    "\t\t<Direction>SYSTEM_DIRECTION</Direction>\n"
    "\t</System>\n"
    "\t<QHMainWindow>\n"
    "\t\t<className>QHMainWindow</className>\n"
    "\t\t<name>QHMainWindow</name>\n"
    "\t\t<stageWidth>MAINWINDOW_STAGEWIDTH</stageWidth>\n"
    "\t\t<stageHeight>MAINWINDOW_STAGEHEIGHT</stageHeight>\n"
    "\t\t<QHUIContainer>\n"
    "\t\t\t<className>QHUIContainer</className>\n"
    "\t\t\t<name>MainWindow</name>\n"
    "\t\t\t<alpha>100</alpha>\n"
    "\t\t\t<QHSceneViewer>\n"
    "\t\t\t\t<className>QHSceneViewer</className>\n"
    "\t\t\t\t<name>SceneViewer</name>\n"
    "\t\t\t\t<bounds>MAINWINDOW_UICONTAINER_SCENEVIEWER_BOUNDS</bounds>\n"
    "\t\t\t\t<scaleWidth>MAINWINDOW_UICONTAINER_SCENEVIEWER_SCALEWIDTH</scaleWidth>\n"
    "\t\t\t\t<scaleHeight>MAINWINDOW_UICONTAINER_SCENEVIEWER_SCALEHEIGHT</scaleHeight>\n"
    "\t\t\t\t<lwBarLoadingTextColor>255,0,0,0</lwBarLoadingTextColor>\n"
    "\t\t\t\t<lwBarBgColor>MAINWINDOW_UICONTAINER_SCENEVIEWER_LWBARBGCOLOR</lwBarBgColor>\n"
    "\t\t\t\t<lwBarColor>MAINWINDOW_UICONTAINER_SCENEVIEWER_LWBARCOLOR</lwBarColor>\n"
    "\t\t\t\t<lwBarBounds>MAINWINDOW_UICONTAINER_SCENEVIEWER_LWBARBOUNDS</lwBarBounds>\n"
    "\t\t\t\t<progressType>MAINWINDOW_UICONTAINER_SCENEVIEWER_PROGRESSTYPE</progressType>\n"
    "\t\t\t\t<swfFile>MAINWINDOW_UICONTAINER_SCENEVIEWER_SWFFILE</swfFile>\n"
    "\t\t\t\t<showLoadingPercent>MAINWINDOW_UICONTAINER_SCENEVIEWER_SHOWLOADINGPERCENT"
    "</showLoadingPercent>\n"
    "\t\t\t\t<lwPercentType>0</lwPercentType>\n"
    "\t\t\t\t<zOrder>0</zOrder>\n"
    "\t\t\t</QHSceneViewer>\n";

const char ConfigTailTemplate[] =
    "\t\t</QHUIContainer>\n"
    "\t</QHMainWindow>\n"
    "\t<FullScreenbar>\n"
    "\t\t<className>FullScreenbar</className>\n"
    "\t\t<name>FullScreenbar</name>\n"
    "\t\t<alpha>100</alpha>\n"
    "\t\t<uiPath>FULLSCREENBAR_UIPATH</uiPath>\n"
    "\t</FullScreenbar>\n"
    "\t<SceneSet>\n"
    "\t\t<Scene>\n"
    "\t\t\t<className>SceneNode</className>\n"
    "\t\t\t<name>SCENESET_SCENE_NAME</name>\n"
    "\t\t\t<SceneKind>SCENESET_SCENE_SCENEKIND</SceneKind>\n"
    "\t\t\t<sceneBlock>SCENESET_SCENE_SCENEBLOCK</sceneBlock>\n"
    "\t\t\t<detailInfo>SCENESET_SCENE_DETAILINFO</detailInfo>\n"
    "\t\t\t<zipPath>SCENESET_SCENE_ZIPPATH</zipPath>\n"
    "\t\t\t<SceneEffectType>SCENESET_SCENE_SCENEEFFECTTYPE</SceneEffectType>\n"
    "\t\t\t<effectTime>SCENESET_SCENE_EFFECTTIME</effectTime>\n"
    "\t\t\t<pan>SCENESET_SCENE_PAN</pan>\n"
    "\t\t\t<tilt>SCENESET_SCENE_TILT</tilt>\n"
    "\t\t\t<fov>SCENESET_SCENE_FOV</fov>\n"
    "\t\t\t<maxPan>SCENESET_SCENE_MAXPAN</maxPan>\n"
    "\t\t\t<minPan>SCENESET_SCENE_MINPAN</minPan>\n"
    "\t\t\t<maxTilt>SCENESET_SCENE_MAXTILT</maxTilt>\n"
    "\t\t\t<minTilt>SCENESET_SCENE_MINTILT</minTilt>\n"
    "\t\t\t<maxFov>SCENESET_SCENE_MAXFOV</maxFov>\n"
    "\t\t\t<minFov>SCENESET_SCENE_MINFOV</minFov>\n"
    "\t\t\t<speed>SCENESET_SCENE_SPEED</speed>\n"
    "\t\t\t<path>SCENESET_SCENE_PATH</path>\n"
    "\t\t\t<hfov>SCENESET_SCENE_HFOV</hfov>\n"
    "\t\t\t<HotspotSet>\n";

const char SceneEnd[] = "\t\t\t</HotspotSet>\n\t\t</Scene>\n\t</SceneSet>\n";

const char PlaySceneTimerElement[] = "<playSceneTimer>SYSTEM_PLAYSCENETIMER</playSceneTimer>";

#define VQ_BUTTON_HEAD(type)                                \
  "<QHButton>\n"                                            \
  "\t<className>QHButton</className>\n"                     \
  "\t<ButtonType>" type "</ButtonType>\n"                   \
  "\t<name>NODE_QHBUTTON_NAME</name>\n"                     \
  "\t<alpha>100</alpha>\n"                                  \
  "\t<zOrder>NODE_QHBUTTON_ZORDER</zOrder>\n"               \
  "\t<location>NODE_QHBUTTON_LOCATION</location>\n"         \
  "\t<bounds>NODE_QHBUTTON_BOUNDS</bounds>\n"               \
  "\t<normalImg>NODE_QHBUTTON_NORMALIMG</normalImg>\n"      \
  "\t<overImg>NODE_QHBUTTON_OVERIMG</overImg>\n"            \
  "\t<pressImg>NODE_QHBUTTON_PRESSIMG</pressImg>\n"         \
  "\t<hint>NODE_QHBUTTON_HINT</hint>\n"                     \
  "\t<hintTriggerTime>250</hintTriggerTime>\n"              \
  "\t<hintDisplayTime>2000</hintDisplayTime>\n"

#define VQ_BUTTON_TAIL                                      \
  "\t<action>NODE_QHBUTTON_ACTION</action>\n"               \
  "</QHButton>\n"

const char ButtonTemplate[] = VQ_BUTTON_HEAD("Default") VQ_BUTTON_TAIL;

const char ToggleButtonTemplate[] =
    VQ_BUTTON_HEAD("Toggle")
    "\t<selectNormalImg>NODE_QHBUTTON_SELECTNORMALIMG</selectNormalImg>\n"
    "\t<selectOverImg>NODE_QHBUTTON_SELECTOVERIMG</selectOverImg>\n"
    "\t<selectPressImg>NODE_QHBUTTON_SELECTPRESSIMG</selectPressImg>\n"
    "\t<selectHint>NODE_QHBUTTON_SELECTHINT</selectHint>\n"
    "\t<selecthintTriggerTime>250</selecthintTriggerTime>\n"
    "\t<selecthintDisplayTime>2000</selecthintDisplayTime>\n"
    VQ_BUTTON_TAIL;

#undef VQ_BUTTON_HEAD
#undef VQ_BUTTON_TAIL

const char HotspotTemplate[] =
    "<Hotspot>\n"
    "\t<className>QHHotspot</className>\n"
    "\t<name>NODE_HOTSPOT_NAME</name>\n"
    "\t<alpha>100</alpha>\n"
    "\t<bounds>NODE_HOTSPOT_BOUNDS</bounds>\n"
    "\t<hint>NODE_HOTSPOT_HINT</hint>\n"
    "\t<hsType>Default</hsType>\n"
    "\t<isInitShow>true</isInitShow>\n"
    "\t<hintTriggerTime>250</hintTriggerTime>\n"
    "\t<hintDisplayTime>2000</hintDisplayTime>\n"
    "\t<scaleable>false</scaleable>\n"
    "\t<normalImg>NODE_HOTSPOT_NORMALIMG</normalImg>\n"
    "\t<overImg>NODE_HOTSPOT_OVERIMG</overImg>\n"
    "\t<pressImg>NODE_HOTSPOT_PRESSIMG</pressImg>\n"
    "\t<action>NODE_HOTSPOT_ACTION</action>\n"
    "</Hotspot>\n";

const char WindowTemplate[] =
    "<QHWindow>\n"
    "\t<className>QHWindow</className>\n"
    "\t<name>NODE_QHWINDOW_NAME</name>\n"
    "\t<alpha>100</alpha>\n"
    "\t<location>NODE_QHWINDOW_LOCATION</location>\n"
    "\t<HideTitle>0</HideTitle>\n"
    "\t<imgState>0</imgState>\n"
    "\t<bgImg>NODE_QHWINDOW_BGIMG</bgImg>\n"
    "\t<bounds>NODE_QHWINDOW_BOUNDS</bounds>\n"
    "</QHWindow>\n";

const char ToolbarContainerTemplate[] =
    "<QHSWFContainer>\n"
    "\t<className>QHSWFContainer</className>\n"
    "\t<name>toolBar</name>\n"
    "\t<alpha>100</alpha>\n"
    "\t<zOrder>QHSWFCONTAINER_ZORDER</zOrder>\n"
    "\t<path>QHSWFCONTAINER_PATH</path>\n"
    "\t<location>QHSWFCONTAINER_LOCATION</location>\n"
    "\t<bounds>QHSWFCONTAINER_BOUNDS</bounds>\n"
    "</QHSWFContainer>\n";

const char MapContainerTemplate[] =
    "<QHUIContainer>\n"
    "\t<className>QHUIContainer</className>\n"
    "\t<name>NODE_QHUICONTAINER_NAME</name>\n"
    "\t<alpha>0</alpha>\n"
    "\t<zOrder>1002</zOrder>\n"
    "\t<location>NODE_QHUICONTAINER_LOCATION</location>\n"
    "\t<bounds>NODE_QHUICONTAINER_BOUNDS</bounds>\n"
    "\t<isInitShow>false</isInitShow>\n"
    "\t<bgColor>255, 255, 255, 255</bgColor>\n"
    "\t<bgImgPath/>\n"
    "\t<QHGoogleMapViewer>\n"
    "\t\t<className>QHGoogleMapViewer</className>\n"
    "\t\t<name>GoogleMapViewer</name>\n"
    "\t\t<zOrder>0</zOrder>\n"
    "\t\t<location>0</location>\n"
    "\t\t<bounds>NODE_QHGOOGLEMAPVIEWER_BOUNDS</bounds>\n"
    "\t\t<BgColor>255,255,255,255</BgColor>\n"
    "\t\t<BorderColor>168,255,91,129</BorderColor>\n"
    "\t\t<apiKey>NODE_QHGOOGLEMAPVIEWER_APIKEY</apiKey>\n"
    "\t\t<lngCenter>NODE_QHGOOGLEMAPVIEWER_LNGCENTER</lngCenter>\n"
    "\t\t<latCenter>NODE_QHGOOGLEMAPVIEWER_LATCENTER</latCenter>\n"
    "\t\t<level>NODE_QHGOOGLEMAPVIEWER_LEVEL</level>\n"
    "\t\t<showToolBar>NODE_QHGOOGLEMAPVIEWER_SHOWTOOLBAR</showToolBar>\n"
    "\t\t<initMapType>NODE_QHGOOGLEMAPVIEWER_INITMAPTYPE</initMapType>\n"
    "\t</QHGoogleMapViewer>\n";

const char MapContainerEnd[] = "</QHUIContainer>\n";

const char MapNodeHead[] =
    "<GoogleMap>\n"
    "\t<Map>\n"
    "\t\t<className>MapNode</className>\n"
    "\t\t<name>GoogleMap</name>\n"
    "\t\t<alpha>100</alpha>\n"
    "\t\t<MapEffectType>None</MapEffectType>\n"
    "\t\t<ItemSet>\n";

const char MapNodeEnd[] = "\t\t</ItemSet>\n\t</Map>\n</GoogleMap>\n";

const char MailToActionTemplate[] =
    "&lt;mailTo&gt;&lt;address&gt;ACTION_ADDRESS&lt;/address&gt;&lt;subject&gt;&lt;![CDATA["
    "ACTION_SUBJECT]]&gt;&lt;/subject&gt;&lt;body&gt;&lt;![CDATA[ACTION_BODY]]&gt;&lt;/body&gt;"
    "&lt;/mailTo&gt;";

}  // namespace TourConfigTemplates
