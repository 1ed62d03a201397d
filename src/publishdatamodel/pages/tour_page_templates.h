#pragma once
// The built-in templates of the tour pages; their upper-case keys are replaced when a page is
// written. Line ends "\n"; the Flash and HTML5 pages indent with tabs, the combined page with
// four blanks.

namespace VQ::Publish {

extern const char kFlashPageTemplate[];
extern const char kHtml5PageTemplate[];
extern const char kMergedPageTemplate[];

}  // namespace VQ::Publish
