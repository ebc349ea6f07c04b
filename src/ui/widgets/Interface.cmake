# The headers of widgets that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  SingleLineGuard.h
  TextSearchBar.h
  ToolbarPanel.h
  UpDownButtons.h
  WindowFit.h
)
