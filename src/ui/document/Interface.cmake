# The headers of document that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  DocumentEvents.h
  EditHistory.h
)
