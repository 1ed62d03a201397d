// The publish settings the settings object keeps: defaults from the publish folders, the tree
// under "PublishParam", and reading that keeps what is missing.
#include <gtest/gtest.h>

#include "publishdatamodel/publish_param.h"
#include "xml/xmlnode.h"

namespace {

using VQ::Xml::XmlNodePtr;

TEST(PublishFolders, TheViewerFolderAlsoSetsTheToolBarFolder) {
  PublishFolders::SetViewerResourceDir("/app/resource");
  EXPECT_EQ(PublishFolders::GetViewerResourceDir(), "/app/resource");
  EXPECT_EQ(PublishFolders::GetToolbarDir(), "/app/resource/flash/toolbar");
  PublishFolders::SetToolbarDir("/elsewhere");
  EXPECT_EQ(PublishFolders::GetToolbarDir(), "/elsewhere");
  PublishFolders::SetButtonImageDir("/app/Libraries/Image/Control Button");
  EXPECT_EQ(PublishFolders::GetButtonImageDir(), "/app/Libraries/Image/Control Button");
}

TEST(PublishParam, DefaultsComeFromTheFoldersSetBeforeConstruction) {
  PublishFolders::SetDefaultOutputDir("/home/u/Velquin/output");
  const PublishParam p;
  EXPECT_EQ(p.Format.FilePath, "/home/u/Velquin/output");
  EXPECT_EQ(p.General.ViewParams, (std::vector<double>{-180, 0, 180, -90, 0, 90, 30, 75, 150}));
  EXPECT_EQ(p.Flash.WebLink, PublishParam::kDefaultWebLink);
  EXPECT_EQ(p.PanoWidth, 0);
}

TEST(PublishParam, WritesItsThreeSectionsAndReadsThemBack) {
  PublishParam p;
  p.Format.FilePath = "/out/tours";
  p.General.ViewParams = {-170, 0, 170, -80, 0, 80, 30, 70, 140.5};
  p.Flash.WebLink = "https://www.example.org/tour";
  p.PanoWidth = 8000;  // run-time value, never written
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName("VelquinConfig");
  ASSERT_TRUE(p.Write(root));
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/Format/FilePath", root), "/out/tours");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/PanMin", root), "-170");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/General/FovMax", root), "140.5");
  EXPECT_EQ(VQ::Xml::GetString("PublishParam/Flash/WebLink", root), "https://www.example.org/tour");
  PublishParam back;
  ASSERT_TRUE(back.Read(root));
  EXPECT_EQ(back.Format.FilePath, p.Format.FilePath);
  EXPECT_EQ(back.General.ViewParams, p.General.ViewParams);
  EXPECT_EQ(back.Flash.WebLink, p.Flash.WebLink);
  EXPECT_EQ(back.PanoWidth, 0);
}

TEST(PublishParam, MissingKeysKeepTheirValues) {
  XmlNodePtr root = VQ::Xml::NewElement();
  ASSERT_TRUE(root->Parse("<VelquinConfig><PublishParam><General TilMax=\"60\"/>"
                          "</PublishParam></VelquinConfig>"));
  PublishParam p;
  p.Flash.WebLink = "https://kept.example/";
  ASSERT_TRUE(p.Read(root));
  EXPECT_EQ(p.General.ViewParams[5], 60.0);
  EXPECT_EQ(p.General.ViewParams[0], -180.0);
  EXPECT_EQ(p.Flash.WebLink, "https://kept.example/");
}

}  // namespace
