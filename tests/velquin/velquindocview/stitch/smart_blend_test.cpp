// The smart blend with a real program: a stub blender written by the test records its
// arguments, copies the first layer to "-o" and exits with a given status. Its end is seen
// through the GUI library's event loop, hence a window-system test.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <string>

#include "support/gui.h"
#include "support/temp_dir.h"
#include "threadpool/job.h"
#include "velquin/app/configuration.h"
#include "velquin/events/vq_events.h"
#include "velquin/velquindocview/stitch/stitch_document.h"

namespace {

using VQ::Test::TempDir;

class BlendJob : public VQ::ThreadPool::Job {
 public:
  BlendJob() : Job(nullptr) {}
  void execute() override {}
  VQ::ThreadPool::JobExecuter* GetExecuter() const override {
    // The release asks the job for its executer, so this count stands for the number of releases.
    // The counter is mutable because the method is const, and the null result leaves no thread to
    // resume.
    ++releases;
    return nullptr;
  }
  mutable int releases = 0;
};

std::string WriteStubBlender(const TempDir& where, int status) {
  // Called as "-o out layer1 layer2 ...", the script finds the output in $2 and the first layer in
  // $3. One printed line per argument shows whether a name with spaces stayed whole.
  const std::string path = where.file("stub-blender.sh");
  const std::string script = "#!/bin/sh\nout=\"$2\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                             where.file("args.txt") + "\"\ncp \"$3\" \"$out\"\nexit " +
                             std::to_string(status) + "\n";
  EXPECT_TRUE(VQ::Test::WriteFileText(path, script));
  // Without the owner's execute bit the script could not be started as a program.
  wxFileName(wxString::FromUTF8(path.c_str())).SetPermissions(wxS_IRUSR | wxS_IWUSR | wxS_IXUSR);
  return path;
}

TEST(SmartBlend, TheBlenderGetsOneArgumentPerLayerAndItsStatusDecides) {
  Configuration* config = Configuration::Instance();
  const Configuration::BlenderGroup::SmartBlenderGroup saved = config->Blender.SmartBlender;
  velquin::StitchDocument doc;
  for (const int status : {0, 1}) {
    TempDir where;
    config->Blender.SmartBlender.Path = wxString::FromUTF8(WriteStubBlender(where, status).c_str());
    config->Blender.SmartBlender.Param = "-MinSize 0 -x 'a b'";
    const std::string layer = where.file("layer \"1\" a.tif");
    ASSERT_TRUE(VQ::Test::WriteFileText(layer, "layer one"));
    BlendJob job;
    vqSmartBlendEvent request;
    request.Job = &job;
    request.LayerFiles.Add(wxString::FromUTF8(layer.c_str()));
    // This layer is never written to disk: the stub copies just $3, so the second name matters for
    // the argument list alone.
    request.LayerFiles.Add(wxString::FromUTF8(where.file("l2.tif").c_str()));
    request.OutputPath = wxString::FromUTF8(where.file("out.tif").c_str());
    doc.ProcessEvent(request);
    ASSERT_TRUE(VQ::Test::PumpUntil([&] { return job.releases > 0; }, 20000)) << status;
    // Pending events get one more turn, so that a second release would show in the count.
    VQ::Test::PumpPending();
    EXPECT_EQ(job.releases, 1) << status;
    EXPECT_EQ(job.IsCancelled(), status != 0);
    // The copy is made before the exit, so the output exists for status 1 too and the status alone
    // marks the failure.
    EXPECT_EQ(VQ::Test::ReadFileText(where.file("out.tif")), "layer one");
    EXPECT_EQ(VQ::Test::ReadFileText(where.file("args.txt")),
              "-o\n" + where.file("out.tif") + "\n" + layer + "\n" + where.file("l2.tif") +
                  "\n-MinSize\n0\n-x\na b\n");
  }
  config->Blender.SmartBlender = saved;
}

}  // namespace
