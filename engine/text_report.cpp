// ReportFile's text mode: the text search writes its frames through the
// worker's write path.
#include "engine/text_search.h"
#include "engine/thread_dir.h"

namespace quarrix {

class ReportFileTextSink : public TextSearchSink {
 public:
  explicit ReportFileTextSink(ThreadDir& worker) : worker_(worker) {}

  void FileLine() override { worker_.WriteFileLine(); }

  void FrameLine(std::string_view text, PaneColor color) override {
    worker_.PaneAttributes->Color = color;
    worker_.OutLine.assign(text);
    worker_.WriteLine();
  }

  bool QuitRequested() override { return worker_.QuitRequested; }

 private:
  ThreadDir& worker_;
};

void ThreadDir::ReportSearchedFile(const std::string& fullPath) {
  // Every examined entry counts, whether or not it opens or matches.
  ++FileCount;
  ReportFileTextSink sink(*this);
  textSearch_->SearchFile(fullPath, sink);
}

}  // namespace quarrix
