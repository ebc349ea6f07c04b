# The headers of access that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  AccessMatrixDialog.h
  AccessPage.h
)
